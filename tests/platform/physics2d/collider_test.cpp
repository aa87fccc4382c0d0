// Colliders as data: loaded from scenes, checked, dumped, set from outside, copied by
// instantiate; their world shapes; the overlap queries; colliders far away, huge, or
// with a place that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/state.h"
#include "platform/physics2d/physics2d.h"

using eng::BoxCollider2D;
using eng::CircleCollider2D;
using eng::Collider2D;
using eng::Engine;
using eng::GameObject;
using eng::Json;
using eng::Physics2D;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;

namespace {

// Counts what it hears.
class Ears : public eng::Component {
  ENG_COMPONENT(Ears)
 public:
  // Counted per pair of colliders, not per body: one body entering with two colliders adds two.
  int enters = 0, stays = 0, exits = 0;
  std::string last_tag;
  void on_trigger_enter(Collider2D& o) override {
    ++enters;
    last_tag = o.tag();
  }
  void on_trigger_stay(Collider2D&) override { ++stays; }
  void on_trigger_exit(Collider2D&) override { ++exits; }
};
// Lets scene JSON name "Ears" as a component type, which kPond does.
ENG_REGISTER_COMPONENT(Ears);

constexpr float kDt = 1.f / 60;

// In the world the pond is an 8 by 2 box turned 30 degrees. Its local offset of 0.5 is doubled by
// the x scale, which puts its centre near (10.87, 0.5). Only Snake has a Rigidbody2D; the circles
// sit on its children, and their contacts are heard by the Ears on Snake.
const char* kPond = R"({"objects": [
  {"name": "Pond", "tag": "Agua", "position": [10, 0], "rotation": 30, "scale": [2, 1],
   "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [4, 2],
                   "offset": [0.5, 0]}, {"type": "Ears"}]},
  {"name": "Snake", "position": [0, 0], "components": [{"type": "Rigidbody2D"}, {"type": "Ears"}],
   "children": [
     {"name": "Head", "tag": "Sneek", "position": [1, 0],
      "components": [{"type": "CircleCollider2D", "radius": 0.5}]},
     {"name": "Bite", "tag": "Bite", "position": [1.5, 0],
      "components": [{"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true}]}]}
]})";

TEST(ColliderData, SceneLoadsCollidersAndBodies) {
  Engine e;
  e.load_scene_json("pond", Json::parse(kPond));
  auto* box = e.find("/Pond")->get_component<BoxCollider2D>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size.get(), (Vec2{4, 2}));
  EXPECT_EQ(box->offset.get(), (Vec2{0.5f, 0}));
  EXPECT_FLOAT_EQ(e.find("/Snake/Bite")->get_component<CircleCollider2D>()->radius, 0.4f);

  auto* ears = e.find("/Snake")->get_component<Ears>();
  // Head and Bite overlap here, their centres being 0.5 apart with radii 0.5 and 0.4, and the pond
  // is out of reach, so a count above zero could only come from the snake's own pair.
  e.step(kDt);
  EXPECT_EQ(ears->enters, 0) << "head and bite area are one body";
  // Moving the parent carries Head to (8.5, 0) and Bite to (9, 0), both inside the turned box.
  e.find("/Snake")->set_position({7.5f, 0, 0});
  e.step(kDt);
  EXPECT_EQ(ears->enters, 2) << "both colliders of the body entered the pond";
  EXPECT_EQ(ears->last_tag, "Agua");
  EXPECT_EQ(e.find("/Pond")->get_component<Ears>()->enters, 2);
}

TEST(ColliderData, BadSizesAreLoadErrorsAndLoseNothing) {
  Engine e;
  e.load_scene_json("pond", Json::parse(kPond));
  struct Bad {
    const char* component;
    const char* needle;
  } cases[] = {{R"({"type": "CircleCollider2D", "radius": -1})", "CircleCollider2D: radius"},
               {R"({"type": "BoxCollider2D", "size": [2, -0.5]})", "BoxCollider2D: size"},
               {R"({"type": "BoxCollider2D", "size": [2]})", "size"},
               {R"({"type": "CircleCollider2D", "isTrigger": 1})", "isTrigger"}};
  for (const Bad& b : cases) {
    // The scene around each bad component is valid, so the component alone can cause the error.
    // The message must name the scene file, the object path and the field.
    std::string doc =
        std::string(R"({"objects": [{"name": "Broken", "components": [)") + b.component + "]}]}";
    try {
      e.load_scene_json("broken", Json::parse(doc));
      ADD_FAILURE() << "loaded " << b.component;
    } catch (const eng::SceneError& err) {
      std::string what = err.what();
      EXPECT_NE(what.find("scenes/broken.json"), std::string::npos) << what;
      EXPECT_NE(what.find("/Broken"), std::string::npos) << what;
      EXPECT_NE(what.find(b.needle), std::string::npos) << what;
    }
  }
  // A failed load leaves the earlier scene running: its name, its objects and its three colliders
  // (the pond box, Head and Bite) are still there after four refusals.
  EXPECT_EQ(e.scene_name(), "pond");
  ASSERT_TRUE(e.find("/Pond"));
  e.step(kDt);
  EXPECT_EQ(e.system<Physics2D>().collider_count(), 3u);
}

TEST(ColliderData, DumpShowsFieldsAndSetReachesThePass) {
  Engine e;
  e.load_scene_json("pond", Json::parse(kPond));
  e.step(kDt);
  auto dump = eng::dump_state(e);
  // Guards against the loops below matching no box at all, in which case their checks would pass
  // without having run.
  bool seen = false;
  for (auto& o : dump["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "BoxCollider2D") {
        seen = true;
        EXPECT_EQ(c["isTrigger"], true);
        EXPECT_EQ(c["size"], Json::parse("[4.0, 2.0]"));
      }
  EXPECT_TRUE(seen);
  // Nothing moves: the head's new radius alone must bring it into the pond (its centre is
  // about 6.5 from the head along x).
  EXPECT_EQ(eng::apply_set(e, "/Snake/Head:CircleCollider2D.radius", "7"), "");
  // An empty string from apply_set means success, and any other text is the error. The field is
  // read back to show that the value arrived.
  EXPECT_FLOAT_EQ(e.find("/Snake/Head")->get_component<CircleCollider2D>()->radius, 7.f);
  e.step(kDt);
  // One enter, not two: Bite keeps its radius of 0.4 and stays well short of the pond.
  EXPECT_EQ(e.find("/Pond")->get_component<Ears>()->enters, 1);
  EXPECT_NE(eng::apply_set(e, "/Snake/Head:CircleCollider2D.radius", "big"), "");
}

TEST(ColliderData, InstantiateCopiesTheShape) {
  Engine e;
  GameObject* tmpl = e.create_object("Egg");
  // Keeps the template itself far from Bite at the origin, so the only enter can come from the
  // copy.
  tmpl->set_position({100, 100, 0});
  auto* c = tmpl->add_component<CircleCollider2D>();
  c->radius = 1.5f;
  c->isTrigger = true;
  c->offset = Vec2{0.25f, 0};
  GameObject* bite = e.create_object("Bite");
  bite->add_component<CircleCollider2D>()->radius = 0.1f;
  auto* ears = bite->add_component<Ears>();
  e.step(kDt);

  // With the copied offset the circle's centre is at (1.25, 0), and its radius of 1.5 reaches Bite
  // at the origin.
  GameObject* copy = e.instantiate(tmpl, {1, 0, 0}, Quat{});
  auto* cc = copy->get_component<CircleCollider2D>();
  EXPECT_FLOAT_EQ(cc->radius, 1.5f);
  EXPECT_TRUE(cc->isTrigger);
  EXPECT_EQ(cc->offset.get(), (Vec2{0.25f, 0}));
  e.step(kDt);
  EXPECT_EQ(ears->enters, 1);
  // The copy's fields are its own.
  cc->radius = 0.1f;
  EXPECT_FLOAT_EQ(c->radius, 1.5f);
  // The shrunken copy reaches 0.1 and Bite 0.1, but their centres are 1.25 apart, so this pass
  // reports the exit.
  e.step(kDt);
  EXPECT_EQ(ears->exits, 1);
}

TEST(ColliderShape, FollowsTheWorldTransform) {
  Engine e;
  GameObject* parent = e.create_object("P");
  parent->set_position({10, 0, 0});
  parent->set_rotation(Quat::z_rotation(90));
  parent->set_local_scale({2, 2, 1});
  GameObject* g = e.create_object("G", parent);
  g->set_local_position({1, 0, 0});  // world (10, 2)
  g->set_local_scale({1, -0.5f, 1});
  auto* box = g->add_component<BoxCollider2D>();
  box->size = Vec2{2, 2};
  box->offset = Vec2{0, 1};  // local y, scaled by -1 in the world, then turned 90 degrees
  // The scales multiply to (2, -1), so the offset becomes (0, -1), and the 90 degree turn makes it
  // (1, 0): centre (10, 2) + (1, 0) = (11, 2). The half extents are 1 * 2 and 1 * |-1|, positive
  // despite the mirrored y. The axis is the box's local x direction, now pointing up.
  auto s = box->world_shape();
  EXPECT_NEAR(s.center.x, 11, 1e-4f);
  EXPECT_NEAR(s.center.y, 2, 1e-4f);
  EXPECT_NEAR(s.half.x, 2, 1e-5f);
  EXPECT_NEAR(s.half.y, 1, 1e-5f);
  EXPECT_NEAR(s.axis.x, 0, 1e-5f);
  EXPECT_NEAR(s.axis.y, 1, 1e-5f);
  // Turned by 90 degrees, the half extents swap between the world axes, so the box spans x 10 to
  // 12 and y 0 to 4.
  auto b = box->bounds();
  EXPECT_NEAR(b.min.x, 10, 1e-4f);
  EXPECT_NEAR(b.max.y, 4, 1e-4f);
  EXPECT_TRUE(box->overlap_point({11.9f, 3.9f}));
  EXPECT_FALSE(box->overlap_point({12.1f, 2}));

  auto* circle = g->add_component<CircleCollider2D>();
  circle->radius = 1;
  EXPECT_NEAR(circle->world_shape().half.x, 2, 1e-5f) << "radius times the larger |scale|";
  EXPECT_NEAR(circle->center().y, 2, 1e-4f);
}

// ---- queries -------------------------------------------------------------------------

TEST(ContactQueries, FindCollidersWhereTheyAreNow) {
  Engine e;
  auto make = [&](const char* name, Vec2 at, float r) {
    GameObject* g = e.create_object(name);
    g->set_position(Vec3(at));
    auto* c = g->add_component<CircleCollider2D>();
    c->radius = r;
    return c;
  };
  auto* a = make("a", {0, 0}, 1);
  auto* b = make("b", {5, 0}, 1);
  auto* big = e.create_object("big")->add_component<BoxCollider2D>();
  big->size = Vec2{2000, 2000};
  Physics2D& p = e.system<Physics2D>();
  e.step(kDt);
  // The queries must read the current transform. At its old place (5, 0) with radius 1, b would
  // not contain the point asked for below.
  b->game_object().set_position({0.5f, 0, 0});  // not yet seen by a pass
  auto found = p.overlap_point({0.2f, 0});
  // Both lists are sorted by address, so the comparison does not depend on the order in which the
  // query returns its hits.
  std::sort(found.begin(), found.end());
  std::vector<Collider2D*> want{a, b, big};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);
  a->set_enabled(false);
  // b is 2.5 away, just beyond the 1 + 1.4 at which the circles would meet, so only the big box is
  // left.
  EXPECT_EQ(p.overlap_circle({3, 0}, 1.4f), (std::vector<Collider2D*>{big}));
  // Now b is within 1 + 2.6. So would a be, at distance 3, but it is disabled, which keeps the
  // count at two.
  EXPECT_EQ(p.overlap_circle({3, 0}, 2.6f).size(), 2u);
  // The big box covers the origin, so the empty result is due to the negative radius. The last
  // point below is simply outside the box, which ends at 1000.
  EXPECT_TRUE(p.overlap_circle({0, 0}, -1).empty());
  EXPECT_TRUE(p.overlap_point({std::nanf(""), 0}).empty());
  EXPECT_TRUE(p.overlap_point({5000, 0}).empty());
}

TEST(ContactPlaces, HugeFarAndBrokenColliders) {
  Engine e;
  auto make = [&](const char* name, Vec2 at, float r) {
    GameObject* g = e.create_object(name);
    g->set_position(Vec3(at));
    auto* c = g->add_component<CircleCollider2D>();
    c->radius = r;
    c->isTrigger = true;
    return g->add_component<Ears>();
  };
  Ears* world = make("world", {0, 0}, 5000);  // far more cells than a grid entry may cover
  Ears* mover = make("mover", {-4000, 0}, 1);
  Ears* far1 = make("far1", {3e7f, -3e7f}, 2);
  // Floats near 3e7 are 2 apart, so 3e7 + 3 is stored as 30000004. The centres are then 4 apart,
  // equal to the sum of the radii, and touching counts as entering.
  Ears* far2 = make("far2", {3e7f + 3, -3e7f}, 2);
  // A position that is not a number overlaps nothing, and it must not disturb the contacts of the
  // others in the same pass.
  Ears* broken = make("broken", {std::nanf(""), 0}, 1);
  e.step(kDt);
  EXPECT_EQ(world->enters, 1) << "the mover, nothing else";
  EXPECT_EQ(far1->enters, 1);
  EXPECT_EQ(far2->enters, 1);
  EXPECT_EQ(broken->enters, 0);
  // The first round leaves the mover at -4000, so the steps see it at -4000, -4200 and so on to
  // -5000: six stays. At -5200 it is out, which gives the single exit, and the last three steps
  // add nothing. The step that reported the enter counted no stay.
  for (int i = 0; i < 10; ++i) {
    mover->game_object().set_position({-4000.f - i * 200.f, 0, 0});
    e.step(kDt);
  }
  EXPECT_EQ(mover->exits, 1);
  EXPECT_EQ(world->stays, 6) << "inside up to x = -5001";
  broken->game_object().set_position({0, 0, 0});  // mended: now inside the world circle
  e.step(kDt);
  EXPECT_EQ(broken->enters, 1);
}

}  // namespace
