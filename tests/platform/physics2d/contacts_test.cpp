// Trigger contacts as components see them: enter, stay and leave through the engine's
// frame, the pairs that count, bodies, colliders going away while touching, pauses, and
// calls that change the world in the middle of a batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

using eng::BoxCollider2D;
using eng::CircleCollider2D;
using eng::Collider2D;
using eng::Engine;
using eng::GameObject;
using eng::Physics2D;
using eng::Quat;
using eng::Rigidbody2D;
using eng::Vec2;
using eng::Vec3;
using Log = std::vector<std::string>;

namespace contacts_test {

Log& journal() {
  static Log l;
  return l;
}

// Writes "label enter other" for each call; `on` lets a test act inside a call.
class ContactLog : public eng::Component {
  ENG_COMPONENT(ContactLog)
 public:
  std::string label = "?";
  std::function<void(const std::string& what, Collider2D& other)> on;

  void on_trigger_enter(Collider2D& o) override { note("enter", o); }
  void on_trigger_stay(Collider2D& o) override { note("stay", o); }
  void on_trigger_exit(Collider2D& o) override { note("exit", o); }
  void note(const std::string& what, Collider2D& o) {
    // The other side's tag and object stay readable, even when it is being destroyed.
    journal().push_back(label + " " + what + " " + o.game_object().name() + ":" + o.tag());
    if (on) on(what, o);
  }
};

constexpr float kDt = 1.f / 60;

class Contacts : public ::testing::Test {
 public:
  Engine e;
  void SetUp() override { journal().clear(); }

  GameObject* object(const std::string& name, Vec2 at, GameObject* parent = nullptr) {
    GameObject* g = e.create_object(name, parent);
    g->set_position(Vec3(at));
    auto* l = g->add_component<ContactLog>();
    l->label = name;
    return g;
  }
  CircleCollider2D* circle(GameObject* g, float r, bool trigger = true) {
    auto* c = g->add_component<CircleCollider2D>();
    c->radius = r;
    c->isTrigger = trigger;
    return c;
  }
  // A trigger circle on an object of its own that hears nothing.
  GameObject* spot(const char* name, Vec2 at, float r, const char* tag = nullptr) {
    GameObject* g = e.create_object(name);
    g->set_position(Vec3(at));
    if (tag) g->set_tag(tag);
    circle(g, r);
    return g;
  }
  BoxCollider2D* box(GameObject* g, Vec2 size, bool trigger = true) {
    auto* c = g->add_component<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  // One frame; returns what the components heard in it, in the order they heard it.
  Log step(float dt = kDt) {
    journal().clear();
    e.step(dt);
    Log out = journal();
    journal().clear();
    return out;
  }
  // The same, where only the set matters (the two sides of a pair may come either way).
  Log heard() { return sorted(step()); }
  static Log sorted(Log l) {
    std::sort(l.begin(), l.end());
    return l;
  }
  static Log part(const Log& l, size_t from, size_t n) {
    return sorted(
        Log(l.begin() + std::min(from, l.size()), l.begin() + std::min(from + n, l.size())));
  }
};

// ---- enter, stay, leave for each kind of pair --------------------------------------

struct PairCase {
  const char* name;
  std::function<void(Contacts&, GameObject* a, GameObject* b)> build;
  Vec2 near_miss;  // b's place where the bounds overlap but the shapes do not
  Vec2 inside;     // b's place where they touch
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ContactsByKind : public Contacts, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ContactsByKind, EnterStayLeave) {
  const PairCase& pc = GetParam();
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {40, 40});
  pc.build(*this, a, b);
  EXPECT_EQ(step(), Log{});
  b->set_position(Vec3(pc.near_miss));
  EXPECT_EQ(step(), Log{}) << "bounds overlap, shapes do not";
  b->set_position(Vec3(pc.inside));
  EXPECT_EQ(heard(), (Log{"a enter b:Untagged", "b enter a:Untagged"}));
  EXPECT_EQ(heard(), (Log{"a stay b:Untagged", "b stay a:Untagged"}));
  EXPECT_EQ(heard(), (Log{"a stay b:Untagged", "b stay a:Untagged"}));
  b->set_position(Vec3(pc.near_miss));
  EXPECT_EQ(heard(), (Log{"a exit b:Untagged", "b exit a:Untagged"}));
  EXPECT_EQ(step(), Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ContactsByKind,
    ::testing::Values(
        // Radius 1 scaled by max(|-3|, 0.5) = 3 against radius 0.5.
        PairCase{"CircleCircleScaled",
                 [](Contacts& t, GameObject* a, GameObject* b) {
                   t.circle(a, 1)->offset = Vec2{0, 0};
                   a->set_local_scale({-3, 0.5f, 1});
                   t.circle(b, 0.5f, false);
                 },
                 {2.5f, 2.5f},
                 {3.2f, 0}},
        // A 2 x 2 box scaled to 4 x 2 and turned 90 degrees: 2 wide, 4 tall.
        PairCase{"CircleBoxTurnedScaled",
                 [](Contacts& t, GameObject* a, GameObject* b) {
                   t.box(a, {2, 2});
                   a->set_local_scale({2, 1, 1});
                   a->set_rotation(Quat::z_rotation(90));
                   t.circle(b, 1, false);
                 },
                 {1.8f, 2.8f},
                 {0, 2.5f}},
        // A unit box on an object scaled by 2 and turned 45 degrees (a diamond reaching
        // 1.414 from its centre) against a 1 x 1 box with an offset of (1, 0).
        PairCase{"BoxBoxTurnedScaledOffset",
                 [](Contacts& t, GameObject* a, GameObject* b) {
                   t.box(a, {1, 1});
                   a->set_local_scale({2, 2, 1});
                   a->set_rotation(Quat::z_rotation(45));
                   t.box(b, {1, 1}, false)->offset = Vec2{1, 0};
                 },
                 {0.3f, 1.3f},
                 {0.3f, 0.6f}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- which pairs count -------------------------------------------------------------

TEST_F(Contacts, TwoSolidCollidersNeverReport) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {0.5f, 0});
  auto* ca = circle(a, 1, false);
  circle(b, 1, false);
  EXPECT_EQ(step(), Log{});
  // Nothing moves: the change of flag alone brings the pair in and out.
  ca->isTrigger = true;
  EXPECT_EQ(heard(), (Log{"a enter b:Untagged", "b enter a:Untagged"}));
  ca->isTrigger = false;
  EXPECT_EQ(heard(), (Log{"a exit b:Untagged", "b exit a:Untagged"}));
}

TEST_F(Contacts, AreasThatNeverMoveMeetOnTheFirstPass) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {1, 0});
  a->set_tag("Hide");
  box(a, {3, 3});
  box(b, {3, 3});
  EXPECT_EQ(heard(), (Log{"a enter b:Untagged", "b enter a:Hide"}));
  EXPECT_EQ(heard(), (Log{"a stay b:Untagged", "b stay a:Hide"}));
}

TEST_F(Contacts, ChangedShapeIsNoticedWithoutAMove) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {3, 0});
  auto* ca = circle(a, 1);
  auto* cb = box(b, {1, 1});
  EXPECT_EQ(step(), Log{});
  ca->radius = 2.6f;
  EXPECT_EQ(step().size(), 2u);
  cb->size = Vec2{0.5f, 0.5f};
  EXPECT_EQ(heard(), (Log{"a exit b:Untagged", "b exit a:Untagged"}));
  cb->offset = Vec2{-0.4f, 0};
  EXPECT_EQ(heard(), (Log{"a enter b:Untagged", "b enter a:Untagged"}));
}

// A body on the parent: its colliders never touch each other, and their calls also
// reach the parent's components.
TEST_F(Contacts, BodyGroupsItsCollidersAndHearsTheirContacts) {
  GameObject* mouse = object("mouse", {0, 0});
  mouse->add_component<Rigidbody2D>();
  box(mouse, {1, 1}, false);
  GameObject* sight = object("sight", {0, 0}, mouse);
  circle(sight, 3);
  GameObject* rock = object("rock", {10, 0});
  rock->set_tag("Rock");
  box(rock, {2, 2});
  EXPECT_EQ(step(), Log{}) << "the sight area covers the mouse's own box";

  rock->set_position({3.5f, 0, 0});  // reaches the sight area only
  EXPECT_EQ(heard(),
            (Log{"mouse enter rock:Rock", "rock enter sight:Untagged", "sight enter rock:Rock"}));

  rock->set_position({1, 0, 0});  // now the box as well
  Log l = heard();
  EXPECT_EQ(l, (Log{"mouse enter rock:Rock", "mouse stay rock:Rock", "rock enter mouse:Untagged",
                    "rock stay sight:Untagged", "sight stay rock:Rock"}));

  // Without the body the sight area is a body of its own: it meets the mouse's box, and
  // leaves and enters the rock again, now without the mouse listening.
  mouse->get_component<Rigidbody2D>()->set_enabled(false);
  EXPECT_EQ(
      heard(),
      (Log{"mouse enter sight:Untagged", "mouse exit rock:Rock", "mouse stay rock:Rock",
           "rock enter sight:Untagged", "rock exit sight:Untagged", "rock stay mouse:Untagged",
           "sight enter mouse:Untagged", "sight enter rock:Rock", "sight exit rock:Rock"}));
}

TEST_F(Contacts, MovingUnderABodyEndsContactsWithIt) {
  GameObject* anchor = object("anchor", {0, 0});
  anchor->add_component<Rigidbody2D>();
  circle(anchor, 2);
  GameObject* creature = object("creature", {1, 0});
  circle(creature, 0.5f, false);
  EXPECT_EQ(step().size(), 2u);
  EXPECT_EQ(step().size(), 2u);
  creature->set_parent(anchor);  // parked under the anchor: one body now
  EXPECT_EQ(heard(), (Log{"anchor exit creature:Untagged", "creature exit anchor:Untagged"}));
  EXPECT_EQ(step(), Log{});
  creature->set_parent(nullptr);
  EXPECT_EQ(heard(), (Log{"anchor enter creature:Untagged", "creature enter anchor:Untagged"}));
}

// ---- going away while touching -----------------------------------------------------

struct GoneCase {
  const char* name;
  std::function<void(GameObject* area, GameObject* area_parent)> act;
  Log heard;  // in the frame of the act
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class Gone : public Contacts, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(Gone, LeaveIsHeardWhereItCanBe) {
  GameObject* holder = object("holder", {0, 0});
  GameObject* area = object("area", {0, 0}, holder);
  area->set_tag("Agua");
  box(area, {4, 4});
  GameObject* head = object("head", {1, 0});
  circle(head, 0.5f, false);
  step();
  step();
  GetParam().act(area, holder);
  EXPECT_EQ(heard(), sorted(GetParam().heard));
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(e.system<Physics2D>().contact_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    WhileTouching, Gone,
    ::testing::Values(GoneCase{"ColliderDisabled",
                               [](GameObject* a, GameObject*) {
                                 a->get_component<BoxCollider2D>()->set_enabled(false);
                               },
                               {"head exit area:Agua", "area exit head:Untagged"}},
                      GoneCase{"ObjectDeactivated",
                               [](GameObject* a, GameObject*) { a->set_active(false); },
                               {"head exit area:Agua"}},
                      GoneCase{"ParentDeactivated",
                               [](GameObject*, GameObject* p) { p->set_active(false); },
                               {"head exit area:Agua"}},
                      GoneCase{"ColliderDestroyed",
                               [](GameObject* a, GameObject*) {
                                 a->engine().destroy(a->get_component<BoxCollider2D>());
                               },
                               {"head exit area:Agua", "area exit head:Untagged"}},
                      GoneCase{"ObjectDestroyed",
                               [](GameObject* a, GameObject*) { a->engine().destroy(a); },
                               {"head exit area:Agua"}},
                      // Destroyed in step 6, after the pass: heard in the same frame all the same.
                      GoneCase{"ObjectDestroyedLater",
                               [](GameObject* a, GameObject*) { a->engine().destroy(a, 0.001f); },
                               {"area stay head:Untagged", "head stay area:Agua",
                                "head exit area:Agua"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, SwitchedOffAndOnWithinAFrameLeavesAndEntersAgain) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {0.5f, 0});
  auto* ca = circle(a, 1);
  circle(b, 1);
  step();
  ca->set_enabled(false);
  ca->set_enabled(true);
  Log l = step();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(part(l, 0, 2), (Log{"a exit b:Untagged", "b exit a:Untagged"})) << "leaves first";
  EXPECT_EQ(part(l, 2, 2), (Log{"a enter b:Untagged", "b enter a:Untagged"}));
}

TEST_F(Contacts, KeptObjectHearsTheOldSceneGo) {
  GameObject* keeper = object("keeper", {0, 0});
  circle(keeper, 1);
  e.dont_destroy_on_load(keeper);
  GameObject* grass = object("grass", {0.5f, 0});
  circle(grass, 1);
  step();
  e.load_scene_json("next", eng::Json::parse(R"({"objects": [{"name": "X"}]})"));
  EXPECT_EQ(step(), (Log{"keeper exit grass:Untagged"}));
  EXPECT_EQ(step(), Log{});
}

// Another system that destroys after the contact system's late hook: the collider's memory
// goes before its leave could be handed out; that leave is dropped, safely.
struct LateDestroyer : eng::EngineSystem {
  explicit LateDestroyer(Engine&) {}
  eng::Ref<GameObject> victim;
  void on_late(Engine& en) override {
    if (victim) en.destroy(victim.get());
  }
};

TEST_F(Contacts, DestroyedAfterTheLateHookIsDroppedSafely) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {0.5f, 0});
  circle(a, 1);
  circle(b, 1);
  step();
  e.system<LateDestroyer>().victim = b;
  EXPECT_EQ(heard(), (Log{"a stay b:Untagged", "b stay a:Untagged"}));
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(e.system<Physics2D>().contact_count(), 0u);
}

TEST(ContactsEnd, EngineGoesWithLeavesPending) {
  Engine e;
  GameObject* a = e.create_object("a");
  GameObject* b = e.create_object("b");
  a->add_component<CircleCollider2D>()->isTrigger = true;
  b->add_component<CircleCollider2D>();
  a->add_component<ContactLog>();
  e.step(kDt);
  e.destroy(b);
  a->get_component<CircleCollider2D>()->set_enabled(false);
  // The engine drops its systems, then frees every collider: nothing may reach back.
}

// ---- only the components that override a hook are called -----------------------------

// Hears stays and nothing else.
class StayOnly : public eng::Component {
  ENG_COMPONENT(StayOnly)
 public:
  std::string label = "?";
  void on_trigger_stay(Collider2D& o) override {
    journal().push_back(label + " stay " + o.game_object().name() + ":" + o.tag());
  }
};

// Inherits all three hooks.
class LogHeir : public ContactLog {
  ENG_COMPONENT(LogHeir)
};

class Deaf : public eng::Component {
  ENG_COMPONENT(Deaf)
};

// Written without ENG_COMPONENT: nothing says which hooks it has, so it is given all.
class Handmade : public eng::Component {
 public:
  const char* type_name() const override { return "Handmade"; }
  void visit_fields(eng::FieldVisitor&) override {}
  std::unique_ptr<eng::Component> make_blank() const override {
    return std::make_unique<Handmade>();
  }
};

TEST_F(Contacts, HooksAreTheOnesTheTypeOverrides) {
  GameObject* g = e.create_object("g");
  EXPECT_EQ(g->add_component<Deaf>()->contact_hooks(), 0);
  EXPECT_EQ(g->add_component<CircleCollider2D>()->contact_hooks(), 0);
  EXPECT_EQ(g->contact_hooks(), 0);
  EXPECT_EQ(g->add_component<StayOnly>()->contact_hooks(), eng::kHearsStay);
  EXPECT_EQ(g->contact_hooks(), eng::kHearsStay);
  EXPECT_EQ(g->add_component<LogHeir>()->contact_hooks(), eng::kHearsAll);
  EXPECT_EQ(e.create_object("h")->add_component<Handmade>()->contact_hooks(), eng::kHearsAll);
}

TEST_F(Contacts, ListenerAddedToALiveColliderHearsFromTheNextPass) {
  GameObject* a = e.create_object("a");
  GameObject* b = e.create_object("b");
  b->set_position({0.5f, 0, 0});
  circle(a, 1);
  circle(b, 1);
  step();
  EXPECT_EQ(step(), Log{}) << "a standing contact nobody listens to";
  a->add_component<StayOnly>()->label = "a";
  EXPECT_EQ(step(), (Log{"a stay b:Untagged"}));
  b->add_component<Deaf>();
  auto* l = b->add_component<ContactLog>();
  l->label = "b";
  EXPECT_EQ(heard(), (Log{"a stay b:Untagged", "b stay a:Untagged"}));
  b->set_position({5, 0, 0});
  EXPECT_EQ(step(), (Log{"b exit a:Untagged"}));
}

// Listeners made by calls of the same pass: a stay listener made in an enter hears the
// stays of that pass; one made in a stay hears the stays still to come in it.
TEST_F(Contacts, ListenerMadeInACallHearsTheRestOfThePass) {
  GameObject* p = object("p", {0, 0});
  GameObject* x = e.create_object("x");
  x->set_position({0.5f, 0, 0});
  circle(p, 1);
  circle(x, 1);
  step();  // the pair of p comes before the pair of q below
  GameObject* q = e.create_object("q");
  GameObject* y = e.create_object("y");
  q->set_position({10, 0, 0});
  y->set_position({10.5f, 0, 0});
  circle(q, 1);
  circle(y, 1);
  step();
  bool made = false;
  p->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what != "stay" || made) return;
    made = true;
    q->add_component<StayOnly>()->label = "q";
  };
  EXPECT_EQ(step(), (Log{"p stay x:Untagged", "q stay y:Untagged"}));

  GameObject* z = object("z", {30, 0});
  GameObject* w = e.create_object("w");
  w->set_position({30.5f, 0, 0});
  circle(w, 1);
  step();
  z->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what == "enter") x->add_component<StayOnly>()->label = "x";
  };
  circle(z, 1);
  Log l = step();
  EXPECT_EQ(l.front(), "z enter w:Untagged");
  EXPECT_EQ(sorted(Log(l.begin() + 1, l.end())),
            (Log{"p stay x:Untagged", "q stay y:Untagged", "x stay p:Untagged"}));
}

// A stay listener made by one side's stay, on the other side of the same pair, hears that
// pair's stay in the same pass, and the pairs after it hear theirs.
TEST_F(Contacts, ListenerMadeInAStayHearsTheOtherSideOfThatPair) {
  GameObject* v = e.create_object("v");
  circle(v, 1);
  step();
  GameObject* u = object("u", {0.5f, 0});  // checked in its first pass: its side hears first
  circle(u, 1);
  GameObject* later = e.create_object("later");
  later->set_position({20, 0, 0});
  GameObject* m = object("m", {20.5f, 0});
  circle(later, 1);
  circle(m, 1);
  step();
  EXPECT_EQ(heard(), (Log{"m stay later:Untagged", "u stay v:Untagged"}));
  u->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what == "stay" && !v->get_component<StayOnly>()) v->add_component<StayOnly>()->label = "v";
  };
  EXPECT_EQ(step(), (Log{"u stay v:Untagged", "v stay u:Untagged", "m stay later:Untagged"}));
  EXPECT_EQ(step(), (Log{"u stay v:Untagged", "v stay u:Untagged", "m stay later:Untagged"}));
}

// Stay listeners that come and go while a contact stands: each stay reaches exactly the
// listeners that the object and its body have at that moment, in the order of their lists,
// however many there are.
TEST_F(Contacts, StaysReachTheListenersThereAreAsTheyComeAndGo) {
  GameObject* body = e.create_object("body");
  body->add_component<Rigidbody2D>();
  GameObject* a = e.create_object("a", body);
  GameObject* b = e.create_object("b");
  b->set_position({0.5f, 0, 0});
  circle(a, 1);
  circle(b, 1);
  auto listen = [&](GameObject* g, const char* label) {
    auto* l = g->add_component<StayOnly>();
    l->label = label;
    return l;
  };
  auto stays = [](std::initializer_list<const char*> labels) {
    Log l;
    for (const char* x : labels) l.push_back(std::string(x) + " stay b:Untagged");
    return l;
  };
  StayOnly* a1 = listen(a, "a1");
  auto* deaf = a->add_component<Deaf>();
  listen(a, "a2");
  listen(body, "r1");
  step();
  EXPECT_EQ(step(), stays({"a1", "a2", "r1"}));
  e.destroy(a1);
  EXPECT_EQ(step(), stays({"a2", "r1"})) << "destroyed, still in the list this frame";
  EXPECT_EQ(step(), stays({"a2", "r1"})) << "out of the list: the others moved up";
  listen(a, "a3");
  EXPECT_EQ(step(), stays({"a2", "a3", "r1"}));
  e.destroy(deaf);
  step();
  EXPECT_EQ(step(), stays({"a2", "a3", "r1"})) << "a component before them left";
  for (const char* r : {"r2", "r3", "r4"}) listen(body, r);
  EXPECT_EQ(step(), stays({"a2", "a3", "r1", "r2", "r3", "r4"}));
  EXPECT_EQ(step(), stays({"a2", "a3", "r1", "r2", "r3", "r4"}));
  // One made by the object's stay hears that same stay on the body.
  auto* log = a->add_component<ContactLog>();
  log->label = "a4";
  step();
  log->on = [&](const std::string& what, Collider2D&) {
    if (what == "stay" && body->get_component<ContactLog>() == nullptr)
      body->add_component<ContactLog>()->label = "r5";
  };
  EXPECT_EQ(step(), stays({"a2", "a3", "a4", "r1", "r2", "r3", "r4", "r5"}));
}

// A body whose stay listeners are all gone still counts as one that listened: a listener
// made on it by its object's stay hears that same stay.
TEST_F(Contacts, ListenerMadeOnABodyWhoseListenersLeftHearsTheSameStay) {
  GameObject* body = e.create_object("body");
  body->add_component<Rigidbody2D>();
  GameObject* a = object("a", {0, 0}, body);
  GameObject* b = e.create_object("b");
  b->set_position({0.5f, 0, 0});
  circle(a, 1);
  circle(b, 1);
  auto* gone = body->add_component<StayOnly>();
  gone->label = "gone";
  step();
  EXPECT_EQ(step(), (Log{"a stay b:Untagged", "gone stay b:Untagged"}));
  e.destroy(gone);
  step();
  EXPECT_EQ(step(), (Log{"a stay b:Untagged"}));
  a->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what == "stay" && !body->get_component<StayOnly>())
      body->add_component<StayOnly>()->label = "new";
  };
  EXPECT_EQ(step(), (Log{"a stay b:Untagged", "new stay b:Untagged"}));
  EXPECT_EQ(step(), (Log{"a stay b:Untagged", "new stay b:Untagged"}));
}

// A frame stepped from inside a stay frees what was destroyed before it; the rest of the
// outer pass's stays reach only the listeners still there.
TEST_F(Contacts, FrameSteppedInsideAStayLeavesTheRestOfThePassSound) {
  GameObject* p = object("p", {0, 0});
  GameObject* x = e.create_object("x");
  x->set_position({0.5f, 0, 0});
  circle(p, 1);
  circle(x, 1);
  step();  // the pair of p comes before the pair of q
  GameObject* q = object("q", {10, 0});
  GameObject* y = e.create_object("y");
  y->set_position({10.5f, 0, 0});
  circle(q, 1);
  circle(y, 1);
  auto* second = q->add_component<StayOnly>();
  second->label = "q2";
  step();
  EXPECT_EQ(step(), (Log{"p stay x:Untagged", "q stay y:Untagged", "q2 stay y:Untagged"}));
  bool inner = false;
  p->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what != "stay" || inner) return;
    inner = true;
    e.destroy(q->get_component<ContactLog>());
    e.step(kDt);
  };
  // The inner frame's own stays first, then the rest of the outer one.
  EXPECT_EQ(step(), (Log{"p stay x:Untagged", "p stay x:Untagged", "q2 stay y:Untagged",
                         "q2 stay y:Untagged"}));
  EXPECT_EQ(step(), (Log{"p stay x:Untagged", "q2 stay y:Untagged"}));
}

// Hears stays only from colliders tagged "Food", and says so; counts every stay it is given.
class FoodStay : public eng::Component {
  ENG_COMPONENT(FoodStay)
 public:
  std::string label = "?";
  int given = 0;
  std::function<void(Collider2D& other)> on;
  void on_trigger_stay(Collider2D& o) override {
    ++given;
    if (!o.compare_tag("Food")) return;
    journal().push_back(label + " stay " + o.game_object().name() + ":" + o.tag());
    if (on) on(o);
  }
  std::span<const std::string_view> stay_tags() const override {
    static constexpr std::string_view kFood[] = {"Food"};
    return kFood;
  }
};

// A listener that declares the tags it hears stays from is passed over for the others, and
// hears every stay it can act on: added to a live collider, after a tag is written between
// frames, and after one is written by a call earlier in the same pass (on its own object
// and on a later pair).
TEST_F(Contacts, StaysFromOtherTagsPassOverOnlyThoseThatCannotAct) {
  GameObject* a = e.create_object("a");
  GameObject* food = e.create_object("food");
  GameObject* rock = e.create_object("rock");
  food->set_tag("Food");
  rock->set_tag("Rock");
  food->set_position({0.5f, 0, 0});
  rock->set_position({-0.5f, 0, 0});
  circle(a, 1);
  circle(food, 0.2f);
  circle(rock, 0.2f);
  step();
  auto* eats = a->add_component<FoodStay>();
  eats->label = "a";
  EXPECT_EQ(step(), (Log{"a stay food:Food"}));
  eats->given = 0;
  EXPECT_EQ(step(), (Log{"a stay food:Food"}));
  EXPECT_EQ(eats->given, 1) << "the rock's stay is passed over";
  rock->set_tag("Food");
  EXPECT_EQ(heard(), (Log{"a stay food:Food", "a stay rock:Food"}));
  rock->set_tag("Rock");
  EXPECT_EQ(step(), (Log{"a stay food:Food"}));

  // A listener before it on the same object writes the rock's tag in its own stay: the
  // rest of the object's walk sees it.
  GameObject* b = e.create_object("b");
  b->set_position({20, 0, 0});
  GameObject* stone = e.create_object("stone");
  stone->set_tag("Rock");
  stone->set_position({20.5f, 0, 0});
  circle(b, 1);
  circle(stone, 0.2f);
  auto* first = b->add_component<ContactLog>();
  first->label = "b1";
  auto* second = b->add_component<FoodStay>();
  second->label = "b2";
  step();
  EXPECT_EQ(heard(), (Log{"a stay food:Food", "b1 stay stone:Rock"}));
  first->on = [&](const std::string& what, Collider2D&) {
    if (what == "stay") stone->set_tag("Food");
  };
  EXPECT_EQ(heard(), (Log{"a stay food:Food", "b1 stay stone:Rock", "b2 stay stone:Food"}));
  first->on = nullptr;
  stone->set_tag("Rock");
  EXPECT_EQ(heard(), (Log{"a stay food:Food", "b1 stay stone:Rock"}));

  // A's stay writes a tag that a later pair's listener acts on in the same pass.
  GameObject* c = e.create_object("c");
  c->set_position({40, 0, 0});
  GameObject* pebble = e.create_object("pebble");
  pebble->set_tag("Rock");
  pebble->set_position({40.5f, 0, 0});
  circle(c, 1);
  circle(pebble, 0.2f);
  c->add_component<FoodStay>()->label = "c";
  step();
  eats->on = [&](Collider2D&) { pebble->set_tag("Food"); };
  EXPECT_EQ(heard(), (Log{"a stay food:Food", "b1 stay stone:Rock", "c stay pebble:Food"}));
}

// Handles stays anew and names no tags of its own: the tags its parent named are its
// parent's handler's, so it hears them all.
class AnyStay : public FoodStay {
  ENG_COMPONENT(AnyStay)
 public:
  void on_trigger_stay(Collider2D& o) override {
    journal().push_back(label + " stay " + o.game_object().name() + ":" + o.tag());
  }
};

TEST_F(Contacts, TagsNamedForAnotherClassesStayHandlerFilterNothing) {
  GameObject* a = e.create_object("a");
  GameObject* rock = e.create_object("rock");
  rock->set_tag("Rock");
  rock->set_position({0.5f, 0, 0});
  circle(a, 1);
  circle(rock, 0.2f);
  step();
  auto* any = a->add_component<AnyStay>();
  any->label = "a";
  EXPECT_EQ(any->contact_hooks() & eng::kStayTagsHold, 0);
  EXPECT_NE(a->add_component<FoodStay>()->contact_hooks() & eng::kStayTagsHold, 0);
  EXPECT_EQ(step(), (Log{"a stay rock:Rock"}));
  EXPECT_EQ(step(), (Log{"a stay rock:Rock"}));
}

// Acts on a stay only when the count of channel 1 has moved since a stay from a "Calm"
// area last settled it (a stay from any other area unsettles it), and says so; counts
// every stay it is given.
class SettlingStay : public eng::Component {
  ENG_COMPONENT(SettlingStay)
 public:
  std::string label = "?";
  int given = 0;
  uint64_t settled = UINT64_MAX;
  void on_trigger_stay(Collider2D& o) override {
    ++given;
    const uint64_t now = engine().watched_changes(1);
    if (settled == now) return;
    journal().push_back(label + " stay " + o.game_object().name());
    settled = o.compare_tag("Calm") ? now : UINT64_MAX;
  }
  eng::QuietStays quiet_stays() const override { return {1, settled}; }
};

// Handles stays anew: the word its parent gives is its parent's handler's.
class RestlessStay : public SettlingStay {
  ENG_COMPONENT(RestlessStay)
 public:
  void on_trigger_stay(Collider2D& o) override {
    journal().push_back(label + " stay " + o.game_object().name());
  }
};

// A listener that says when its stays do nothing is passed over only then, and hears every
// stay that can act: added to a live collider, after its count moves, once it hears a second
// area and then only that one, beside another such listener, and made inside a call.
TEST_F(Contacts, StaysPassOverOnlyWhileTheListenerSaysTheyDoNothing) {
  GameObject* lamp = e.create_object("lamp");
  lamp->watch_switches(1);
  GameObject* a = spot("a", {0, 0}, 1);
  GameObject* calm = spot("calm", {0.5f, 0}, 0.2f, "Calm");
  step();
  auto* s = a->add_component<SettlingStay>();
  s->label = "a";
  EXPECT_NE(s->contact_hooks() & eng::kQuietStaysHold, 0);
  EXPECT_EQ(step(), (Log{"a stay calm"}));
  s->given = 0;
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(s->given, 0) << "passed over while its count stands";
  lamp->set_active(false);
  EXPECT_EQ(step(), (Log{"a stay calm"}));
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(s->given, 1);

  // A second area, after the calm one: settled, it hears nothing from either; once the calm
  // one has gone, the busy one's stay unsettles it and it hears that one in every pass.
  GameObject* busy = spot("busy", {-0.5f, 0}, 0.2f);
  step();
  EXPECT_EQ(step(), Log{});
  lamp->set_active(true);
  EXPECT_EQ(step(), (Log{"a stay calm"}));
  calm->set_position({10, 0, 0});
  step();
  EXPECT_EQ(step(), Log{});
  lamp->set_active(false);
  EXPECT_EQ(step(), (Log{"a stay busy"}));
  EXPECT_EQ(step(), (Log{"a stay busy"}));
  // Alone in the calm area again, settled by it until its count moves.
  busy->set_position({-10, 0, 0});
  calm->set_position({0.5f, 0, 0});
  step();
  EXPECT_EQ(step(), (Log{"a stay calm"}));
  EXPECT_EQ(step(), Log{});
  lamp->set_active(true);
  EXPECT_EQ(step(), (Log{"a stay calm"}));

  // Another listener beside it, unsettled by its pond, and then by a brook as well.
  GameObject* b = spot("b", {20, 0}, 1);
  spot("pond", {20.5f, 0}, 0.2f);
  step();
  b->add_component<SettlingStay>()->label = "b";
  EXPECT_EQ(step(), (Log{"b stay pond"}));
  EXPECT_EQ(step(), (Log{"b stay pond"}));
  spot("brook", {19.5f, 0}, 0.2f);
  EXPECT_EQ(step(), (Log{"b stay pond"}));  // the brook's enter frame
  EXPECT_EQ(heard(), (Log{"b stay brook", "b stay pond"}));

  // Made on a live collider by a call of an earlier pair, it hears its stay in that pass.
  GameObject* c = object("c", {40, 0});
  circle(c, 1);
  spot("lake", {40.5f, 0}, 0.2f);
  step();
  GameObject* f = spot("f", {50, 0}, 1);
  spot("fen", {50.5f, 0}, 0.2f);
  step();
  c->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what == "stay" && !f->get_component<SettlingStay>())
      f->add_component<SettlingStay>()->label = "f";
  };
  Log all{"b stay brook", "b stay pond", "c stay lake:Untagged", "f stay fen"};
  EXPECT_EQ(heard(), all);
  EXPECT_EQ(heard(), all) << "unsettled by its only area";

  // A subclass that handles stays anew hears them all, whatever its parent's word says.
  GameObject* d = spot("d", {60, 0}, 1);
  spot("moss", {60.5f, 0}, 0.2f);
  step();
  auto* r = d->add_component<RestlessStay>();
  r->label = "d";
  r->settled = e.watched_changes(1);
  EXPECT_EQ(r->contact_hooks() & eng::kQuietStaysHold, 0);
  all.push_back("d stay moss");
  EXPECT_EQ(heard(), sorted(all));
}

// A stay that moves a count reaches the settled listeners of the pairs after it in the same
// pass; those before it were passed over already and hear it in the next.
TEST_F(Contacts, AStayThatMovesACountWakesTheSettledListenersAfterIt) {
  GameObject* lamp = e.create_object("lamp");
  lamp->watch_switches(1);
  // Pairs made in this order: b's, x's, a's.
  GameObject* b = spot("b", {-20, 0}, 1);
  spot("calm2", {-19.5f, 0}, 0.2f, "Calm");
  step();
  GameObject* x = object("x", {0, 0});
  circle(x, 1);
  spot("rock", {0.5f, 0}, 0.2f);
  step();
  GameObject* a = spot("a", {20, 0}, 1);
  spot("calm", {20.5f, 0}, 0.2f, "Calm");
  step();
  b->add_component<SettlingStay>()->label = "b";
  a->add_component<SettlingStay>()->label = "a";
  EXPECT_EQ(step(), (Log{"b stay calm2", "x stay rock:Untagged", "a stay calm"}));
  EXPECT_EQ(step(), (Log{"x stay rock:Untagged"}));

  bool once = true;
  x->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what == "stay" && once) lamp->set_active(!lamp->active_self());
    once = false;
  };
  EXPECT_EQ(step(), (Log{"x stay rock:Untagged", "a stay calm"}));
  EXPECT_EQ(step(), (Log{"b stay calm2", "x stay rock:Untagged"}));
  EXPECT_EQ(step(), (Log{"x stay rock:Untagged"}));
}

// Listeners that keep no word, joining one that is passed over: each hears every stay.
TEST_F(Contacts, ListenersThatKeepNoWordJoiningASettledOneHearEveryStay) {
  GameObject* a = spot("a", {0, 0}, 1);
  spot("calm", {0.5f, 0}, 0.2f, "Calm");
  step();
  a->add_component<SettlingStay>()->label = "a";
  EXPECT_EQ(step(), (Log{"a stay calm"}));
  EXPECT_EQ(step(), Log{});
  Log all;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "x" + std::to_string(i);
    GameObject* x = object(name, {20.f * (i + 1), 0});
    circle(x, 1);
    spot("rock", {20.f * (i + 1) + 0.5f, 0}, 0.2f);
    all.push_back(name + " stay rock:Untagged");
  }
  step();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(step(), all);
}

// ---- moves between frames ----------------------------------------------------------

TEST_F(Contacts, OnlyWhereItIsAtThePassCounts) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {5, 0});
  circle(a, 1);
  circle(b, 1);
  step();
  b->set_position({1, 0, 0});  // in and out again before the pass
  b->set_position({5, 0, 0});
  EXPECT_EQ(step(), Log{});
  b->set_position({1, 0, 0});  // in for one frame only: enter, then leave, no stay
  EXPECT_EQ(heard(), (Log{"a enter b:Untagged", "b enter a:Untagged"}));
  b->set_position({-5, 0, 0});  // jumps right across
  EXPECT_EQ(heard(), (Log{"a exit b:Untagged", "b exit a:Untagged"}));
  b->set_position({5, 0, 0});
  EXPECT_EQ(step(), Log{}) << "passing through between two frames touches nothing";
}

// A query between passes brings the movers up to date early; a move after it still counts
// where the collider is at the pass, and one that stays put after it is found where it is.
TEST_F(Contacts, MovesAfterAQueryCountWhereTheyAreAtThePass) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {5, 0});
  GameObject* c = object("c", {-5, 0});
  circle(a, 1);
  circle(b, 1);
  circle(c, 1);
  Physics2D& p = e.system<Physics2D>();
  step();
  b->set_position({1, 0, 0});
  c->set_position({-1, 0, 0});
  EXPECT_EQ(p.overlap_point({1.5f, 0}).size(), 1u);
  b->set_position({5, 0, 0});  // out again before the pass; c stays in
  EXPECT_EQ(heard(), (Log{"a enter c:Untagged", "c enter a:Untagged"}));
  c->set_position({-5, 0, 0});
  EXPECT_EQ(p.overlap_point({-5, 0}).size(), 1u);
  b->set_position({1.5f, 0, 0});
  EXPECT_EQ(heard(), (Log{"a enter b:Untagged", "a exit c:Untagged", "b enter a:Untagged",
                          "c exit a:Untagged"}));
}

TEST_F(Contacts, ParentMoveCarriesChildColliders) {
  GameObject* a = object("a", {0, 0});
  circle(a, 1);
  GameObject* snake = e.create_object("snake");
  GameObject* seg = object("seg", {5, 0}, snake);
  circle(seg, 0.5f, false);
  step();
  snake->set_position({-4, 0, 0});  // the segment is now at (1, 0)
  EXPECT_EQ(heard(), (Log{"a enter seg:Untagged", "seg enter a:Untagged"}));
}

TEST_F(Contacts, NothingIsLostWhilePaused) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {5, 0});
  GameObject* c = object("c", {0.5f, 0});
  circle(a, 1);
  circle(b, 1);
  circle(c, 0.2f);
  EXPECT_EQ(step().size(), 2u);  // a and c
  e.set_time_scale(0);
  b->set_position({1, 0, 0});
  EXPECT_EQ(step(), Log{}) << "no pass while the time scale is 0";
  c->set_position({9, 0, 0});
  EXPECT_EQ(step(), Log{});
  e.set_time_scale(1);
  Log l = step();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(part(l, 0, 2), (Log{"a exit c:Untagged", "c exit a:Untagged"}));
  EXPECT_EQ(part(l, 2, 2), (Log{"a enter b:Untagged", "b enter a:Untagged"}))
      << "a pair that began touching during the pause enters at the first pass after";
}

TEST_F(Contacts, DestroyedWhilePausedIsHeardInThatFrame) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {0.5f, 0});
  circle(a, 1);
  circle(b, 1);
  step();
  e.set_time_scale(0);
  e.destroy(b);
  EXPECT_EQ(step(), (Log{"a exit b:Untagged"}));
}

// ---- calls that change the world in the middle of a batch --------------------------

TEST_F(Contacts, DestroyingTheOtherInAnEnterCancelsWhatItHasNotHeard) {
  GameObject* bite = object("bite", {0, 0});
  circle(bite, 1);
  GameObject* mouse = object("mouse", {0.5f, 0});
  GameObject* egg = object("egg", {-0.5f, 0});
  circle(mouse, 0.5f, false);
  circle(egg, 0.5f, false);
  // The bite eats whatever it enters first, together with the rest of the food.
  bite->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what != "enter") return;
    e.destroy(mouse);
    e.destroy(egg);
  };
  Log l = step();
  // The bite heard the enter it acted on and that contact's leave. The other contact's
  // enter was never handed out, so neither is its leave. The food it ate may have heard
  // its own enter first (the two sides of a pair come in either order); it is gone before
  // its leave.
  Log bites;
  for (const auto& line : l)
    if (line.rfind("bite ", 0) == 0) bites.push_back(line);
  ASSERT_EQ(bites.size(), 2u) << ::testing::PrintToString(l);
  const std::string eaten = bites[0].substr(11, bites[0].find(':') - 11);
  EXPECT_EQ(bites[0], "bite enter " + eaten + ":Untagged");
  EXPECT_EQ(bites[1], "bite exit " + eaten + ":Untagged");
  const std::string spared = eaten == "mouse" ? "egg" : "mouse";
  for (const auto& line : l) EXPECT_EQ(line.find(spared), std::string::npos) << line;
  EXPECT_LE(l.size(), 3u) << ::testing::PrintToString(l);
  EXPECT_EQ(e.system<Physics2D>().contact_count(), 0u);
}

TEST_F(Contacts, DeactivatingItselfStopsTheRestOfItsCalls) {
  GameObject* a = object("a", {0, 0});
  circle(a, 1);
  auto* second = a->add_component<ContactLog>();
  second->label = "a2";
  GameObject* b = object("b", {0.5f, 0});
  circle(b, 1);
  a->get_component<ContactLog>()->on = [&](const std::string&, Collider2D&) {
    a->set_active(false);
  };
  Log l = step();
  // a2 sits on an object that went inactive before its turn. b hears the leave exactly
  // when it heard the enter (its side may come first or second).
  bool b_entered = std::count(l.begin(), l.end(), "b enter a:Untagged") == 1;
  Log want{"a enter b:Untagged"};
  if (b_entered) want = {"a enter b:Untagged", "b enter a:Untagged", "b exit a:Untagged"};
  EXPECT_EQ(sorted(l), want);
  EXPECT_EQ(step(), Log{});
}

TEST_F(Contacts, CollidersMadeInACallJoinTheNextPass) {
  GameObject* a = object("a", {0, 0});
  GameObject* b = object("b", {0.5f, 0});
  circle(a, 1);
  circle(b, 1);
  GameObject* made = nullptr;
  a->get_component<ContactLog>()->on = [&](const std::string& what, Collider2D&) {
    if (what != "enter" || made) return;
    made = object("made", {0, 0.5f});
    circle(made, 1);
  };
  EXPECT_EQ(step().size(), 2u);
  Log l = step();
  EXPECT_NE(std::find(l.begin(), l.end(), "made enter a:Untagged"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "a stay b:Untagged"), l.end());
}

}  // namespace contacts_test
