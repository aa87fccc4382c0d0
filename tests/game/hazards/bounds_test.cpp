// Bounds and zones: out-of-bounds areas put back what walks into them (the snake whole, a
// creature whole) and leave areas that never walk alone; the snake passes the areas only
// creatures are sent back from; a zone sound plays once however many of the snake's
// colliders are inside; a hint shows while a "Clus" collider is inside its zone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../creatures/creature_world.h"
#include "game/hazards/bounds.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;

// The fixture has an out-of-bounds area at (200, 0), eight return points on the line y = -60, and
// a snake whose head, segment and uncover area hang under one rigid body. Tests move a snake or a
// creature into an area, step a few frames and measure how far it ends up from the nearest return
// point.
struct OutOfBounds : CreatureWorld {
  game::OoB* oob = nullptr;
  eng::GameObject* snake = nullptr;  // the player's body: head, a segment, its other areas
  eng::GameObject* segment = nullptr;
  std::vector<Vec3> points;

  void SetUp() override {
    CreatureWorld::SetUp();
    auto* area = e.create_object("OoB");
    area->set_position({200, 0, 0});
    area->set_active(false);
    auto* box = area->add_component<eng::BoxCollider2D>();
    box->isTrigger = true;
    // The area is 10 wide and 10 high around (200, 0), so it covers x from 195 to 205 and y from
    // -5 to 5.
    box->size = eng::Vec2{10, 10};
    oob = area->add_component<game::OoB>();
    // Eight is the smallest number of return points that loads. They run from x = -100 to x = 75
    // in steps of 25, far from the area itself.
    for (int i = 0; i < 8; ++i) {
      auto* p = e.create_object("Return" + std::to_string(i));
      points.push_back({-100.f + 25 * i, -60, 0});
      p->set_position(points.back());
      oob->yo.push_back(p);
    }
    area->set_active(true);

    snake = e.create_object("Snake");
    // The rigid body sits on the root, so the colliders below it belong to one body and can be put
    // back together.
    snake->add_component<eng::Rigidbody2D>();
    head_go->set_parent(snake);
    segment = collider_at("Body1", {100, 99, 0}, "SnkB", snake);
    collider_at("Uncover", {100, 100, 0}, "Unc", head_go);
    frames(1);
  }
  eng::GameObject* collider_at(const char* name, Vec3 at, const char* tag, eng::GameObject* parent,
                               float r = 0.4f) {
    auto* g = e.create_object(name, parent);
    g->set_tag(tag);
    // The position is set after the parent and is a world position, so callers give world
    // coordinates for children too.
    g->set_position(at);
    auto* c = g->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = r;
    return g;
  }
  // A test cannot know which return point was used, so it measures against the closest one.
  float to_nearest_point(Vec3 p) const {
    float best = 1e9f;
    for (Vec3 q : points) best = std::min(best, (p - q).length());
    return best;
  }
  // A creature that walks: its body and a sight area on a child.
  game::Butterfly* creature_at(Vec3 at) {
    // The creature has two colliders, its body and a sight area of radius 3, and both can enter an
    // area. The tests check that they are moved together.
    auto* b = awake<game::Butterfly>("Butterfly", at);
    auto* c = b->game_object().add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    collider_at("Sight", at, "Untagged", &b->game_object(), 3);
    return b;
  }
};

TEST_F(OutOfBounds, TheSnakeIsPutBackWholeAtAReturnPoint) {
  // The offset from head to segment is (0, -1). It is taken before the move so that it can be
  // compared afterwards.
  const Vec3 behind = segment->position() - head_go->position();
  snake->set_position({100, -100, 0});  // the head at (200, 0), inside the area
  frames(2);
  // The limit is wide because the segment lies 1 from the head, so the head need not end exactly
  // on the point.
  EXPECT_LT(to_nearest_point(head_go->position()), 1.5f) << "every collider's entry moves the body";
  EXPECT_NEAR((segment->position() - head_go->position() - behind).length(), 0, 1e-3)
      << "the body moves as one";
  EXPECT_GT((head_go->position() - Vec3{200, 0, 0}).length(), 50);
}

TEST_F(OutOfBounds, ACreatureIsPutBackWithItsSightAndTheViewAreaStays) {
  game::Butterfly* b = creature_at({150, 0, 0});
  eng::GameObject* sight = b->game_object().find_child("Sight");
  eng::GameObject* view = collider_at("View", {150, 20, 0}, "ScreenS", nullptr, 2);
  // One frame runs with everything outside, so the moves that follow are entries into the area.
  frames(1);
  b->game_object().set_position({199, 0, 0});
  // At y = 3 the view area is inside the box, so it stays because of what it is, not because it
  // missed the area.
  view->set_position({199, 3, 0});
  frames(2);
  EXPECT_LT(to_nearest_point(b->game_object().position()), 0.01f);
  EXPECT_NEAR((sight->position() - b->game_object().position()).length(), 0, 1e-3)
      << "the sight area stays on its creature";
  EXPECT_NEAR(view->position().x, 199, 1e-3) << "an area that never walks is not moved";
}

TEST_F(OutOfBounds, TheSnakePassesWhereCreaturesAreSentBack) {
  auto* band = e.create_object("Keep");
  band->set_position({0, 50, 0});
  band->set_active(false);
  auto* box = band->add_component<eng::BoxCollider2D>();
  box->isTrigger = true;
  // The band covers x from -20 to 20 and y from 48 to 52. The creature starts at y = 40, and its
  // sight of radius 3 reaches 43, still outside.
  box->size = eng::Vec2{40, 4};
  // The band has no return points of its own here. It is given the out-of-bounds area, whose
  // points the creature is sent back to.
  band->add_component<game::oobsupp>()->outob = oob;
  band->set_active(true);
  game::Butterfly* b = creature_at({10, 40, 0});
  frames(1);

  snake->set_position({-100, -50, 0});  // head at (0, 50), its segment and uncover area too
  // The creature enters in the same frames as the snake, which shows that the band is working
  // while it lets the snake through.
  b->game_object().set_position({10, 50, 0});
  frames(3);
  EXPECT_NEAR((head_go->position() - Vec3{0, 50, 0}).length(), 0, 1e-3) << "the snake passes";
  EXPECT_LT(to_nearest_point(b->game_object().position()), 0.01f) << "the creature is sent back";
}

TEST_F(OutOfBounds, FewerThanEightReturnPointsIsALoadError) {
  eng::Json doc = {{"objects", eng::Json::array()}};
  eng::Json edge = {{"name", "Edge"},
                    {"components", {{{"type", "OoB"}, {"yo", eng::Json::array()}}}},
                    {"children", eng::Json::array()}};
  // Seven points are one too few. The names in yo match the children, so the length of the list is
  // what is refused.
  for (int i = 0; i < 7; ++i) {
    edge["children"].push_back({{"name", "P" + std::to_string(i)}});
    edge["components"][0]["yo"].push_back("P" + std::to_string(i));
  }
  doc["objects"].push_back(edge);
  try {
    e.load_scene_json("edge", doc);
    FAIL() << "loaded";
  } catch (const std::exception& ex) {
    // The message has to give the object's path and the field, so that the faulty scene entry can
    // be found.
    EXPECT_NE(std::string(ex.what()).find("/Edge"), std::string::npos) << ex.what();
    EXPECT_NE(std::string(ex.what()).find("yo:"), std::string::npos) << ex.what();
  }
}

// The fixture has a looping brook sound in a zone of radius 5, with a head and two body segments
// waiting outside at x = 20. Tests move colliders in and out and look at the headless mixer,
// because a restarted sound shows there as a new voice while isPlaying stays true.
struct Zones : ::testing::Test {
  eng::Engine e;
  eng::AudioSource* sound = nullptr;
  eng::GameObject* head = nullptr;
  std::vector<eng::GameObject*> body;

  void SetUp() override {
    game::SnekHead::sh = nullptr;
    auto* zone = e.create_object("Brook");
    zone->set_active(false);
    auto* c = zone->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 5;
    sound = zone->add_component<eng::AudioSource>();
    sound->clip = {"ambient_brook", 8};
    sound->loop = true;
    zone->add_component<game::Pong>()->As = sound;
    zone->set_active(true);
    head = collider("Head", "Sneek", {20, 0, 0});
    for (int i = 0; i < 2; ++i) body.push_back(collider("Body", "SnkB", {20, 0, 0}));
  }
  eng::GameObject* collider(const char* name, const char* tag, Vec3 at) {
    auto* g = e.create_object(name);
    g->set_tag(tag);
    g->set_position(at);
    auto* c = g->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 0.5f;
    return g;
  }
  void run_for(double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) e.step(1.f / 60);
  }
  const eng::HeadlessMixer& mixer() { return *e.system<eng::AudioSystem>().headless_mixer(); }
};

TEST_F(Zones, TheZoneSoundPlaysOnceForTheWholeSnakeAndRestartsWhenTheHeadLeavesFirst) {
  head->set_position({0, 0, 0});
  for (auto* b : body) b->set_position({1, 0, 0});
  run_for(1.0);
  ASSERT_TRUE(sound->isPlaying());
  ASSERT_EQ(mixer().voice_count(), 1u) << "one voice for three colliders";
  // After one second the first voice has played for about a second. A restart by a later collider
  // would have replaced it or set its time back.
  EXPECT_GT(mixer().voice(1)->elapsed, 0.9) << "not restarted by the others";

  // The head leaves while both segments are still at x = 1. Its exit stops the sound, and a
  // segment inside starts it again as a new voice.
  head->set_position({20, 0, 0});
  run_for(0.1);
  EXPECT_TRUE(sound->isPlaying()) << "a segment still inside starts it again";
  EXPECT_EQ(mixer().voice(1), nullptr) << "the head's leaving stopped the first voice";
  // Now the whole snake is outside and the sound still plays, since the head's exit is what stops
  // it.
  for (auto* b : body) b->set_position({20, 0, 0});
  run_for(0.1);
  EXPECT_TRUE(sound->isPlaying()) << "a segment leaving does not stop it";
}

TEST_F(Zones, AHintShowsWhileAClusColliderIsInside) {
  auto* hint = e.create_object("Hint");
  hint->set_active(false);
  auto* zone = e.create_object("Nest");
  zone->set_position({0, 30, 0});
  auto* c = zone->add_component<eng::CircleCollider2D>();
  c->isTrigger = true;
  c->radius = 3;
  zone->add_component<game::CTe>()->stuff = hint;
  // This collider sits at the zone's centre, so its tag is the one reason the hint stays hidden.
  auto* other = collider("Mouse", "Untagged", {0, 30, 0});
  run_for(0.1);
  EXPECT_FALSE(hint->active_self()) << "only a Clus collider shows it";
  // The clue is created inside the zone and does not walk in, and that counts as entering too.
  auto* clus = collider("Clue", "Clus", {0, 30, 0});
  run_for(0.1);
  EXPECT_TRUE(hint->active_self());
  // The untagged collider goes first: its exit must not hide a hint that the clue is still holding
  // up.
  other->set_position({0, 0, 0});
  run_for(0.1);
  EXPECT_TRUE(hint->active_self());
  // The zone's centre is 30 away from here, so the clue is well outside the radius of 3 and the
  // hint goes off.
  clus->set_position({0, 0, 0});
  run_for(0.1);
  EXPECT_FALSE(hint->active_self());
}

}  // namespace
