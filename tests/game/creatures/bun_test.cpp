// The bunny by its differences from the mouse: the call gate of every frame, its flight
// speeds, burrows, and rocks and water that always turn it.
#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::Bun;

using Bunnies = CreatureWorld;

TEST_F(Bunnies, CallsStopAfterTheFirstWakeAndAfterEveryFlight) {
  Bun* b = live(make<Bun>("Bun", {0, 0, 0}));
  EXPECT_EQ(spawns->enemyamt, 1);
  // Switching the object off and on again repeats what the sleep anchor does, without waiting for
  // distance to do it.
  auto sleep_and_wake = [&] {
    b->game_object().set_active(false);
    wake(b);
  };
  wake(b);
  EXPECT_TRUE(b->routine_running("RandoSqueaks")) << "waking starts the calls";
  frames(1);
  EXPECT_FALSE(b->routine_running("RandoSqueaks")) << "and the first frame stops them";
  EXPECT_EQ(b->spawn, 1);
  sleep_and_wake();
  frames(2);
  EXPECT_TRUE(b->routine_running("RandoSqueaks")) << "the second wake keeps calling";

  // The target is set directly, since this bunny has no sight area that could notice the snake.
  b->FTarget = head_go;
  frames(2);
  ASSERT_NE(state<game::FleeState1>(b), nullptr);
  EXPECT_FALSE(b->routine_running("RandoSqueaks")) << "silent while fleeing";
  EXPECT_EQ(b->moveSpeed, 15.f);

  auto* f = state<game::FleeState1>(b);
  // The flight needs both to end: the snake seen leaving and the timer run out. Setting them by
  // hand ends it in the next frame.
  b->cantsee = true;
  f->patrolTimer = f->patrolDuration;
  frames(1);
  ASSERT_NE(state<game::IdleState1>(b), nullptr);
  EXPECT_EQ(b->moveSpeed, 5.f) << "slower than a mouse after its flight";
  // Back at 0 the gate is armed again, so the next wake's calls are stopped by the first frame, as
  // after the very first wake.
  EXPECT_EQ(b->spawn, 0);
  sleep_and_wake();
  frames(1);
  EXPECT_FALSE(b->routine_running("RandoSqueaks")) << "the gate closes once more";
}

TEST_F(Bunnies, FleesAtFifteenButStandsStillWhileTheSnakeIsInABurrow) {
  Bun* b = awake<Bun>("Bun", {0, 2, 0});
  head_go->set_position({0, 0, 0});
  b->FTarget = head_go;
  frames(2);
  Vec3 from = b->game_object().position();
  run_for(1.0);
  // The snake sits at the origin and the flight runs straight away from it, so the growth in
  // distance from the origin equals the path covered, wherever the bunny started.
  EXPECT_NEAR(b->game_object().position().length() - from.length(), 15.f, 1e-3f);

  head->inburrow = true;
  // One frame lets the burrow zero the speed before the resting position is read.
  frames(1);
  from = b->game_object().position();
  run_for(1.0);
  EXPECT_EQ(b->game_object().position(), from);
  EXPECT_EQ(b->moveSpeed, 0.f);
}

TEST_F(Bunnies, RocksAndWaterAlwaysTurnIt) {
  Bun* b = awake<Bun>("Bun", {50, 50, 0});
  auto* water = e.create_object("Water");
  water->set_tag("Agua");
  auto* wc = water->add_component<eng::BoxCollider2D>();
  // The bitten state is entered first, because being held must not block the turn. A speed of 4
  // going in makes water's slowdown to 1 visible.
  b->ChangeState(std::make_unique<game::BitState1>());
  b->moveSpeed = 4;
  b->Lrot = 0.5f;
  b->on_trigger_enter(*wc);
  EXPECT_NE(b->Lrot, 0.5f) << "also while held by the snake";
  EXPECT_EQ(b->moveSpeed, 1.f);
}

}  // namespace
