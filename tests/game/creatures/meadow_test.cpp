// The meadow as authored: it loads clean, the creatures in the first view wake and the
// far ones sleep where they were placed, and the snake set down among mice scatters them.
#include <gtest/gtest.h>

#include "game/creatures/ambient.h"
#include "game/creatures/boar.h"
#include "game/creatures/bun.h"
#include "game/creatures/food_boi.h"
#include "game/creatures/mouse.h"
#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"
#include "platform/core/engine.h"
#include "platform/core/state.h"

namespace {

struct Meadow : ::testing::Test {
  eng::Engine e{eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1}};
  void SetUp() override {
    EXPECT_TRUE(e.validate_scene("meadow").empty());
    e.load_scene_now("meadow");
  }
  void run_for(double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) e.step(1.f / 60);
  }
  // Counted creatures still under the scene's container have never been woken: a woken
  // one leaves it when its anchor starts riding on it.
  template <class C>
  std::pair<int, int> up_and_unwoken() {
    int up = 0, unwoken = 0;
    for (C* c : e.find_all<C>()) {
      up += c->is_active_and_enabled();
      unwoken += eng::Engine::path_of(&c->game_object()).rfind("/Creatures/", 0) == 0;
    }
    return {up, unwoken};
  }
};

TEST_F(Meadow, TheFirstViewWakesTheNearCreaturesOnly) {
  run_for(1.0);
  auto [mice_up, mice_far] = up_and_unwoken<game::Mouse>();
  auto [buns_up, buns_far] = up_and_unwoken<game::Bun>();
  auto [boars_up, boars_far] = up_and_unwoken<game::Boar>();
  EXPECT_EQ(mice_up, 9) << "six mice and three birds in view";
  EXPECT_EQ(mice_far, 5);
  EXPECT_EQ(buns_up, 3);
  EXPECT_EQ(buns_far, 2);
  EXPECT_EQ(boars_up, 0) << "boars and foxes all sleep beyond the view";
  EXPECT_EQ(boars_far, 4);
  for (auto* m : e.find_all<game::Mouse>())
    EXPECT_EQ(m->sp->enabled(), m->is_active_and_enabled()) << "drawn only when up";

  auto* es = game::EnemySpawns::es.get();
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(es->enemyamt, 23);
  EXPECT_EQ(es->eamt, 4);
  EXPECT_EQ(es->Namt, 10);
  ASSERT_NE(game::FoodBoi::fb.get(), nullptr);
  EXPECT_FALSE(game::FoodBoi::fb->game_object().active_self());
  ASSERT_NE(game::ObjectPooler::SharedInstance.get(), nullptr);
  EXPECT_EQ(game::ObjectPooler::SharedInstance->pooledObjects.size(), 16u);

  run_for(5.0);
  int marks = 0;
  for (auto& m : game::ObjectPooler::SharedInstance->pooledObjects) marks += m->active_self();
  EXPECT_GT(marks, 0) << "moving mice leave scent";
}

TEST_F(Meadow, TheSnakeSetDownAmongMiceScattersThem) {
  ASSERT_EQ(eng::apply_assignment(e, "/Player/Snake/Head.position=13.5,6"), "");
  run_for(0.5);
  int fleeing = 0;
  for (auto* m : e.find_all<game::Mouse>()) fleeing += m->fleeing;
  EXPECT_GE(fleeing, 3);
}

}  // namespace
