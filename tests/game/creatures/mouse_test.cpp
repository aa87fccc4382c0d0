// The mouse and the bird: timers, flight and its end, the bitten state, the first "NonU"
// pass, rocks and water, the bird's size and layer, and the pin.
#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::Mouse;

// Adds mice that can see. Tests that need no sight use awake() and set the target themselves or
// leave it empty.
struct Mice : CreatureWorld {
  // The sight area is attached before live(), while the mouse is inactive. wake() then undoes the
  // sleep that ends the first frame of a counted creature.
  Mouse* mouse_with_sight(Vec3 pos, float sight = 3) {
    Mouse* m = make<Mouse>("Mouse", pos);
    add_sight<game::MSight>(m, sight);
    live(m);
    wake(m);
    return m;
  }
};

TEST_F(Mice, PatrolAndRestTakeTheirDrawnTimes) {
  Mouse* m = awake<Mouse>("Mouse", {0, 0, 0});
  // Two rounds show that patrol and rest follow each other in turn and that each new state draws
  // its own time.
  for (int round = 0; round < 2; ++round) {
    frames(1);
    auto* p = state<game::PatrolState>(m);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->patrolDuration, 1.f);
    EXPECT_LE(p->patrolDuration, 5.f);
    EXPECT_EQ(m->moveSpeed, 6.f);
    EXPECT_TRUE(m->anim->GetBool("IsMoving"));
    // Part of the patrol has already run by now, so only what is left of its drawn time can be
    // measured against the clock.
    const float walk = p->patrolDuration - p->patrolTimer;
    Vec3 from = m->game_object().position();
    double took = until([&] { return state<game::IdleState>(m) != nullptr; }, 10);
    EXPECT_NEAR(took, walk, 1.5 * kDt);
    EXPECT_NEAR(Vec3::distance(from, m->game_object().position()), 6 * walk, 0.25f)
        << "walks at 6 all the while";

    auto* i = state<game::IdleState>(m);
    EXPECT_GE(i->idleDuration, 1.f);
    EXPECT_LE(i->idleDuration, 9.f);
    // The frame below uses up one step of the rest before timing starts, which is why the expected
    // time is rest - kDt.
    const float rest = i->idleDuration;
    frames(1);
    EXPECT_FALSE(m->anim->GetBool("IsMoving"));
    from = m->game_object().position();
    took = until([&] { return state<game::PatrolState>(m) != nullptr; }, 10);
    EXPECT_NEAR(took, rest - kDt, 1.5 * kDt);
    // A patrol step at speed 6 covers 6 / 60 = 0.1, so the limit of 0.2 tolerates a step at the
    // change of state but no real walk.
    EXPECT_LT(Vec3::distance(from, m->game_object().position()), 0.2f) << "rests in place";
  }
}

// The flight runs straight away from the snake and ends only 4 or 5 s after the snake
// was seen leaving the sight area unhidden.
TEST_F(Mice, FleesStraightAwayUntilTheSnakeIsSeenLeaving) {
  for (bool hidden_when_leaving : {false, true}) {
    SCOPED_TRACE(hidden_when_leaving ? "left while hidden" : "left in the open");
    head->hidden = false;
    // Both the flag and the position are reset for the second pass; otherwise its mouse would be
    // born next to the snake left at the origin.
    head_go->set_position({100, 100, 0});
    Mouse* m = mouse_with_sight({0, 2, 0}, 3);
    frames(2);
    head_go->set_position({0, 0, 0});
    frames(2);  // seen in the contact pass, fled from in the next frame tick
    ASSERT_EQ(m->FTarget.get(), head_go);
    ASSERT_NE(state<game::FleeState>(m), nullptr);
    EXPECT_FALSE(m->hitbox->isTrigger) << "solid while fleeing";
    EXPECT_EQ(m->moveSpeed, 8.f);
    // Changed only after the flight has begun, so it affects how the leaving is judged and not
    // whether the snake was noticed.
    head->hidden = hidden_when_leaving;
    const float flight = state<game::FleeState>(m)->patrolDuration;
    EXPECT_TRUE(flight == 4.f || flight == 5.f) << flight;

    const Vec3 from = m->game_object().position();
    // The sight radius of 3 and the head's radius of 0.5 stop touching at 3.5, so beyond 3.6 the
    // snake has left the sight area.
    double left = until([&] { return m->game_object().position().length() > 3.6f; }, 2);
    ASSERT_GE(left, 0);
    const Vec3 to = m->game_object().position();
    // The cross product of the two positions is zero when both lie on one line through the origin,
    // where the snake sits.
    EXPECT_NEAR(from.x * to.y - from.y * to.x, 0.f, 1e-3f) << "directly away from the snake";
    // At speed 8 one frame covers 8 / 60 = 0.133, so the tolerance is about one frame of flight.
    EXPECT_NEAR(to.length() - from.length(), 8 * left, 0.15f);
    const float away = std::atan2(-to.x, to.y) * eng::kRad2Deg;
    EXPECT_NEAR(std::remainder(m->game_object().euler_angles().z - away, 360.f), 0.f, 0.1f)
        << "looking away";
    frames(2);
    EXPECT_EQ(m->cantsee, !hidden_when_leaving);
    if (hidden_when_leaving) {
      // Ten seconds is twice the longest flight of 5 s, so a timer that ran regardless would have
      // ended it.
      run_for(10);
      EXPECT_NE(state<game::FleeState>(m), nullptr) << "no timeout without being seen leaving";
    } else {
      double took = until([&] { return state<game::IdleState>(m) != nullptr; }, 10);
      // The drawn 4 or 5 s count from the moment the snake is seen leaving, not from the start of
      // the flight.
      EXPECT_NEAR(took, flight, 0.1);
      EXPECT_FALSE(m->FTarget);
      EXPECT_FALSE(m->cantsee);
      EXPECT_FALSE(m->fleeing);
      EXPECT_EQ(m->moveSpeed, 6.f);
      EXPECT_TRUE(m->hitbox->isTrigger);
    }
    // Each pass builds its own mouse, so this one goes before the next is made.
    e.destroy(&m->game_object());
    frames(1);
  }
}

TEST_F(Mice, AHiddenSnakeIsNeverNoticed) {
  // Set before the snake moves in, because the mouse decides on entering. A boar differs here: its
  // stay check takes the snake once it shows.
  head->hidden = true;
  Mouse* m = mouse_with_sight({0, 2, 0});
  head_go->set_position({0, 0, 0});
  frames(3);
  head->hidden = false;  // still inside: there is no second look
  frames(3);
  EXPECT_FALSE(m->FTarget);
  EXPECT_EQ(state<game::FleeState>(m), nullptr);
}

TEST_F(Mice, ABittenMouseReheadsAndStopsWithItsSpeed) {
  Mouse* m = mouse_with_sight({0, 0, 0});
  frames(1);
  // 3 is neither the patrol's 6 nor the flight's 8, so a state that wrote its own speed would be
  // caught below.
  m->moveSpeed = 3;
  m->ChangeState(std::make_unique<game::BitState>());
  auto* b = state<game::BitState>(m);
  EXPECT_TRUE(m->bit);
  const float duration = b->patrolDuration;
  EXPECT_TRUE(duration >= 1 && duration <= 3) << duration;
  // Half a frame short of the end, so the next step of a whole frame is sure to cross it and
  // trigger the restart.
  b->patrolTimer = duration - kDt / 2;
  m->Lrot = 0.5f;
  frames(1);
  EXPECT_EQ(b->patrolTimer, 0.f);
  EXPECT_EQ(b->patrolDuration, duration) << "the duration is kept";
  EXPECT_NE(m->Lrot, 0.5f) << "a new heading";
  EXPECT_EQ(m->moveSpeed, 3.f) << "the speed is the capture's";

  head_go->set_position(m->game_object().position() + Vec3{0, 1, 0});
  frames(3);
  EXPECT_TRUE(m->FTarget) << "seen";
  EXPECT_NE(state<game::BitState>(m), nullptr) << "but a bitten mouse ignores sight";

  m->moveSpeed = 0;
  Vec3 at = m->game_object().position();
  frames(5);
  EXPECT_FALSE(m->anim->GetBool("IsMoving"));
  EXPECT_EQ(m->game_object().position(), at);

  // Leaving the bitten state clears bit at once, before a frame runs. The target gained while
  // bitten is still held, so the new patrol gives way to flight in the next frame.
  m->ChangeState(std::make_unique<game::PatrolState>());  // the grip failed
  EXPECT_FALSE(m->bit);
  frames(1);
  EXPECT_NE(state<game::FleeState>(m), nullptr) << "flees at once from the threat it saw";
}

// Only the first "NonU" pass runs: the mouse deactivates itself right after starting it.
TEST_F(Mice, OnlyTheFirstNonUPassRuns) {
  // Set before the first frame, so the burrow already applies when the first patrol chooses its
  // speed.
  head->inburrow = true;
  Mouse* m = make<Mouse>("Mouse", {0, 0, 0});
  // Set by hand between make() and live(), as the pass starts within the first frame; that pass
  // puts which back to 0.
  m->which = 1;
  live(m);
  EXPECT_EQ(m->moveSpeed, 0.f) << "zeroed after the first patrol set 6";
  EXPECT_FALSE(m->stuck) << "a speed of 0 in a burrow is not a freeze";
  EXPECT_EQ(m->spawn, 1);
  EXPECT_EQ(m->which, 0);
  // The flag stays raised because the routine that raised it was stopped before it could lower it.
  EXPECT_TRUE(m->anim->GetBool("Peck")) << "the peck began and was cut off by the sleep";
  head->inburrow = false;
  wake(m);
  frames(1);
  EXPECT_FALSE(m->routine_running("NonU"));
  EXPECT_TRUE(m->routine_running("RandoSqueaks")) << "later wakes keep calling";
}

TEST_F(Mice, RocksAndWaterTurnUnlessStuck) {
  auto* rock = e.create_object("Rock");
  rock->set_tag("Rock");
  auto* rc = rock->add_component<eng::BoxCollider2D>();
  auto* water = e.create_object("Water");
  water->set_tag("Agua");
  auto* wc = water->add_component<eng::BoxCollider2D>();
  Mouse* m = awake<Mouse>("Mouse", {50, 50, 0});
  // One collider, the stuck flag going in, and what must come out: whether the heading changes and
  // the speed left afterwards.
  struct Case {
    eng::Collider2D* area;
    bool stuck;
    bool turns;
    float speed;
  };
  for (Case c : {Case{rc, false, true, 6}, Case{wc, false, true, 1}, Case{rc, true, false, 6},
                 Case{wc, true, false, 6}}) {
    SCOPED_TRACE(std::string(c.area->tag()) + (c.stuck ? " stuck" : ""));
    m->stuck = c.stuck;
    // Speed and heading are restored for each case, since the one before may have changed them.
    // Free in water, 6 becomes 1 and the heading moves off 0.5; stuck in water, both stay as set.
    m->moveSpeed = 6;
    m->Lrot = 0.5f;
    m->on_trigger_enter(*c.area);
    EXPECT_EQ(m->Lrot != 0.5f, c.turns);
    EXPECT_EQ(m->moveSpeed, c.speed);
  }
}

TEST_F(Mice, ABirdGrowsWhileItWalksAndFliesOnTop) {
  Mouse* b = make<Mouse>("Bird", {0, 0, 0});
  // bird has to be set before live(), so that the first frame already treats it as one.
  b->bird = true;
  live(b);
  wake(b);
  frames(2);
  ASSERT_NE(state<game::PatrolState>(b), nullptr);
  EXPECT_EQ(b->game_object().local_scale().x, 1.3f);
  EXPECT_EQ(b->sp->sortingOrder, 9);

  // A bird that starts its flight enlarged stays so; one at size 1 stays at 1.
  for (bool enlarged : {true, false}) {
    SCOPED_TRACE(enlarged ? "enlarged" : "at size 1");
    // The second pass starts with the bird still fleeing, so it is put back on patrol. The size is
    // written after that change, which makes it the one the new flight starts from.
    b->ChangeState(std::make_unique<game::PatrolState>());
    b->game_object().set_local_scale({enlarged ? 1.3f : 1.f, enlarged ? 1.3f : 1.f, 1});
    b->FTarget = head_go;
    frames(3);
    ASSERT_NE(state<game::FleeState>(b), nullptr);
    EXPECT_EQ(b->game_object().local_scale().x, enlarged ? 1.3f : 1.f);
    EXPECT_EQ(b->sp->sortingOrder, 9);
  }
  // Exit runs inside ChangeState, so the layer is back at 2 without a frame in between.
  b->ChangeState(std::make_unique<game::IdleState>());
  EXPECT_EQ(b->sp->sortingOrder, 2) << "the flight's Exit";
  frames(2);
  EXPECT_EQ(b->game_object().local_scale().x, 1.f) << "resting";
}

TEST_F(Mice, ThePinHoldsAMouseAndTakesItsPictureAlong) {
  Mouse* m = awake<Mouse>("Mouse", {0, 0, 0});
  auto* picture = e.create_object("Picture");
  auto* pin = e.create_object("Pin")->add_component<game::Mousesupp>();
  pin->moose = m;
  pin->spoog = picture;
  frames(2);
  EXPECT_EQ(m->moveSpeed, 0.f);
  Vec3 at = m->game_object().position();
  frames(10);
  EXPECT_EQ(m->game_object().position(), at);
  // Only the pin component is destroyed, not its object. The picture goes with it in the same
  // call, since no frame runs before the check.
  e.destroy(pin);
  EXPECT_FALSE(picture->alive());
}

}  // namespace
