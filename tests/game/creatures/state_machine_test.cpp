// The state machine's change operation with its re-entry, the heading pivot and the
// movement operations, and the creatures' random draws.
#include <cstring>
#include <set>

#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::Mouse;

using CreatureStates = CreatureWorld;

// A state that changes state inside its own Execute() goes on running on the old object,
// and may change again in the same frame: the middle state's Enter and Exit both run.
TEST_F(CreatureStates, TimerExpiryWithAThreatRunsTheMiddleStateInTheSameFrame) {
  struct Case {
    const char* from;
    bool patrol_first;
  };
  for (Case c : {Case{"patrol -> idle -> flight", true}, Case{"idle -> patrol -> flight", false}}) {
    SCOPED_TRACE(c.from);
    Mouse* m = make<Mouse>("Bird", {0, 0, 0});
    m->bird = true;
    live(m);
    wake(m);
    frames(1);
    if (c.patrol_first) {
      m->ChangeState(std::make_unique<game::PatrolState>());
      auto* p = state<game::PatrolState>(m);
      p->patrolTimer = p->patrolDuration - kDt / 2;
    } else {
      m->ChangeState(std::make_unique<game::IdleState>());
      auto* i = state<game::IdleState>(m);
      i->idleTimer = i->idleDuration - kDt / 2;
    }
    m->anim->SetBool("Peck", true);
    m->sp->sortingOrder = 5;
    m->Lrot = 0.5f;  // draws are whole numbers: a new heading shows
    m->FTarget = head_go;
    frames(1);
    ASSERT_NE(state<game::FleeState>(m), nullptr);
    EXPECT_TRUE(m->fleeing);
    EXPECT_EQ(m->moveSpeed, 8.f);
    if (c.patrol_first) {
      EXPECT_FALSE(m->anim->GetBool("Peck")) << "the idle state's Exit ran";
    } else {
      EXPECT_EQ(m->sp->sortingOrder, 2) << "the patrol state's Exit ran";
      EXPECT_NE(m->Lrot, 0.5f) << "the patrol state's Enter took a heading";
    }
    e.destroy(&m->game_object());
  }
}

// Each creature walks steadily along its heading: the pivot is turned to Lrot, the
// creature faces its heading point and steps towards it.
TEST_F(CreatureStates, WalksAlongTheHeadingOfItsPivot) {
  auto* b = awake<game::Butterfly>("Butterfly", {0, 0, 0});
  b->moveSpeed = 2;
  b->patrolDuration = 100;
  for (float heading : {90.f, -45.f}) {
    SCOPED_TRACE(heading);
    b->Lrot = heading;
    frames(2);  // the first frame still walks the old way
    Vec3 from = b->game_object().position();
    run_for(1.0);
    Vec3 d = b->game_object().position() - from;
    const float rad = heading * eng::kDeg2Rad;
    EXPECT_NEAR(d.x, -2 * std::sin(rad), 1e-3f);
    EXPECT_NEAR(d.y, 2 * std::cos(rad), 1e-3f);
    EXPECT_NEAR(std::remainder(b->game_object().euler_angles().z - heading, 360.f), 0.f, 1e-2f);
  }
}

TEST_F(CreatureStates, MovementOperations) {
  // A mouse asleep: its own frame tick does not run, the operations are called here.
  Mouse* m = live(make<Mouse>("Mouse", {0, 0, 0}));
  eng::GameObject& g = m->game_object();
  const float step = 6 * kDt;
  struct Case {
    const char* what;
    void (Mouse::*op)();
    float speed;
    bool target;
    Vec3 moved;    // position change
    float facing;  // degrees about z afterwards
  };
  // LP is 2 ahead along +y of a pivot turned to 90: at (-2, 0). The target is at (0, 3).
  const Case cases[] = {
      {"NMove walks towards LP", &Mouse::NMove, 6, false, {-step, 0, 0}, 0},
      {"NMove at speed 0 stays", &Mouse::NMove, 0, false, {0, 0, 0}, 0},
      {"face turns to LP", &Mouse::face, 0, false, {0, 0, 0}, 90},
      {"FMove runs directly away", &Mouse::FMove, 6, true, {0, -step, 0}, 0},
      {"FMove at speed 0 stays", &Mouse::FMove, 0, true, {0, 0, 0}, 0},
      {"FMove without a target stays", &Mouse::FMove, 6, false, {0, 0, 0}, 0},
      {"Fface looks away from the target", &Mouse::Fface, 6, true, {0, 0, 0}, 180},
  };
  auto* threat = e.create_object("Threat");
  threat->set_position({0, 3, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.set_position({0, 0, 0});
    g.set_rotation({});
    m->CP->set_euler_angles({0, 0, 90});
    m->moveSpeed = c.speed;
    m->FTarget = c.target ? threat : nullptr;
    (m->*c.op)();
    Vec3 d = g.position();
    EXPECT_NEAR(d.x, c.moved.x, 1e-5f);
    EXPECT_NEAR(d.y, c.moved.y, 1e-5f);
    EXPECT_NEAR(g.euler_angles().z, c.facing, 1e-3f);
  }
  // A heading point on the creature itself has no direction: the facing stays.
  m->LP->set_position(g.position());
  g.set_rotation(eng::Quat::z_rotation(30));
  m->face();
  EXPECT_NEAR(g.euler_angles().z, 30.f, 1e-3f);
}

// A look reuses the turn of the last direction it was given: it must leave the creature
// turned bit for bit as a fresh look would, for the same vector again, for the other zero
// (equal as floats, not as turns), and after a turn made from outside.
TEST_F(CreatureStates, AReusedLookTurnsAsAFreshOne) {
  Mouse* m = live(make<Mouse>("Mouse", {0, 0, 0}));
  eng::GameObject& g = m->game_object();
  eng::GameObject* fresh = e.create_object("Fresh");
  const float none = 1000;
  struct Step {
    Vec3 d;
    float outside;  // a turn from outside before the look, in degrees; `none`
  };
  const Step steps[] = {
      {{1, 2, 0}, none},     {{1, 2, 0}, none},   {{1, 2, 0}, 40},   {{0.f, 1, 0}, none},
      {{-0.f, 1, 0}, 15},    {{-0.f, 1, 0}, none}, {{0.f, 1, 0}, -90}, {{-3, -0.5f, 0}, none},
      {{1, 2, 0}, none},     {{1, 2, 0}, 40},
  };
  auto same_bits = [](eng::Quat a, eng::Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.d.x << ", " << s.d.y << " after " << s.outside);
    if (s.outside != none) {
      g.set_rotation(eng::Quat::z_rotation(s.outside));
      fresh->set_rotation(eng::Quat::z_rotation(s.outside));
    }
    m->look_along(s.d);
    const eng::Quat to = eng::Quat::z_rotation(std::atan2(-s.d.x, s.d.y) * eng::kRad2Deg);
    if (!(fresh->rotation() == to)) fresh->set_rotation(to);
    EXPECT_TRUE(same_bits(g.rotation(), fresh->rotation()));
  }
}

// face() and NMove() work out where the heading point stands without refreshing it: the
// creature must end where it would reading the point's own world position, to the bit,
// under a parent, with scales and turns that round.
TEST_F(CreatureStates, TheHeadingPointIsReadToTheBit) {
  struct Case {
    const char* what;
    void (Mouse::*op)();
  };
  for (Case c : {Case{"face", &Mouse::face}, Case{"NMove", &Mouse::NMove}}) {
    SCOPED_TRACE(c.what);
    eng::GameObject* holder = e.create_object("Holder");
    holder->set_position({3.1f, -7.3f, 0});
    holder->set_rotation(eng::Quat::z_rotation(11.3f));
    holder->set_local_scale({1.3f, 0.7f, 1});
    Mouse* twins[2];
    for (Mouse*& m : twins) {
      m = live(make<Mouse>("Mouse", {0, 0, 0}));
      m->game_object().set_parent(holder, false);
      m->game_object().set_local_position({41.7f, -13.9f, 0});
      m->game_object().set_local_rotation(eng::Quat::z_rotation(-71.9f));
      m->CP->set_local_rotation(eng::Quat::z_rotation(133.3f));
      m->LP->set_local_position({0.3f, 2.1f, 0});
      m->moveSpeed = 6;
    }
    Mouse* ref = twins[0];
    Mouse* m = twins[1];
    eng::GameObject& g = ref->game_object();
    const Vec3 lp = ref->LP->position();
    if (c.op == &Mouse::face) {
      ref->look_along(lp - g.position());
    } else {
      ref->step_towards(lp, ref->moveSpeed * e.delta_time());
    }
    (m->*c.op)();
    const Vec3 p = m->game_object().position(), want_p = g.position();
    const eng::Quat r = m->game_object().rotation(), want_r = g.rotation();
    EXPECT_EQ(std::memcmp(&p, &want_p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(&r, &want_r, sizeof r), 0);
    e.destroy(holder);
  }
}

TEST_F(CreatureStates, DrawsAreWholeNumbersAndMayCountDown) {
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(game::creature_range(0, -3));
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0})) << "0 included, -3 excluded";
  seen.clear();
  for (int i = 0; i < 200; ++i) seen.insert(game::creature_range(4, 6));
  EXPECT_EQ(seen, (std::set<int>{4, 5}));

  auto* b = awake<game::Butterfly>("Butterfly", {0, 0, 0});
  bool up = false, down = false;
  for (int i = 0; i < 100; ++i) {
    b->random_heading(b->which);
    float r = b->Lrot;
    EXPECT_EQ(r, std::floor(r));
    if (b->which == 0) {
      EXPECT_TRUE(r >= 0 && r < 360) << r;
      up = true;
    } else {
      EXPECT_TRUE(r > -360 && r <= 0) << r;
      down = true;
    }
  }
  EXPECT_TRUE(up && down) << "both sides of the coin come up";
}

}  // namespace

namespace {

// Each owner rests and wanders on its drawn timers and turns to its threat at once, also
// when a timer runs out in the same frame (the middle state then comes and goes).
template <class C>
void set_threat(C* c, eng::GameObject* g) {
  if constexpr (std::is_same_v<C, game::Boar>)
    c->TargetE = g;
  else
    c->FTarget = g;
}

struct OwnerStates : CreatureWorld {
  template <class C, class Idle, class Patrol, class Threatened>
  void check(const char* name) {
    SCOPED_TRACE(name);
    C* c = awake<C>(name, {0, 0, 0});
    frames(1);
    for (int round = 0; round < 2; ++round) {
      auto* p = state<Patrol>(c);
      ASSERT_NE(p, nullptr);
      const float walk = p->patrolDuration - p->patrolTimer;
      EXPECT_TRUE(p->patrolDuration >= 1 && p->patrolDuration <= 5) << p->patrolDuration;
      EXPECT_NEAR(until([&] { return state<Idle>(c) != nullptr; }, 10), walk, 1.5 * kDt);
      const float rest = state<Idle>(c)->idleDuration;
      EXPECT_TRUE(rest >= 1 && rest <= 9) << rest;
      EXPECT_NEAR(until([&] { return state<Patrol>(c) != nullptr; }, 10), rest, 1.5 * kDt);
      frames(1);
    }
    for (bool from_idle : {false, true}) {
      SCOPED_TRACE(from_idle ? "idle timer runs out" : "patrol timer runs out");
      set_threat(c, nullptr);
      if (from_idle) {
        c->ChangeState(std::make_unique<Idle>());
        auto* i = state<Idle>(c);
        i->idleTimer = i->idleDuration - kDt / 2;
      } else {
        c->ChangeState(std::make_unique<Patrol>());
        auto* p = state<Patrol>(c);
        p->patrolTimer = p->patrolDuration - kDt / 2;
      }
      set_threat(c, head_go);
      frames(1);
      EXPECT_NE(state<Threatened>(c), nullptr) << "the second change of the frame holds";
    }
    set_threat(c, nullptr);
    e.destroy(&c->game_object());
    frames(1);
  }
};

TEST_F(OwnerStates, TimersAndThreatsOfEachOwner) {
  check<game::Mouse, game::IdleState, game::PatrolState, game::FleeState>("mouse");
  check<game::Bun, game::IdleState1, game::PatrolState1, game::FleeState1>("bunny");
  check<game::Boar, game::IdleState3, game::PatrolState3, game::AttackState>("boar");
}

TEST_F(OwnerStates, ABoarThatLosesItsTargetRestsAndTrotsSlowly) {
  auto* b = awake<game::Boar>("Boar", {0, 0, 0});
  b->TargetE = head_go;
  frames(2);
  ASSERT_NE(state<game::AttackState>(b), nullptr);
  b->TargetE = nullptr;
  frames(1);
  EXPECT_NE(state<game::IdleState3>(b), nullptr);
  EXPECT_EQ(b->moveSpeed, 3.f) << "after a charge, until the next patrol";
}

}  // namespace
