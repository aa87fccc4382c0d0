// A run's arc through the authored scenes and their named controls: a night in the game
// scene, day 20 through the ending to the score, a death to the score, the eagle, and
// both exits of the score screen starting a fresh run.
#include <gtest/gtest.h>

#include "game/ads/ads_manager.h"
#include "game/days/burrow.h"
#include "game/hazards/eagle.h"
#include "game/run/co_stuff.h"
#include "game/scoring/dead.h"
#include "game/snake/snek_head.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"

using game::CoStuff;
using game::SnekHead;

namespace {

struct Arc : ::testing::Test {
  std::unique_ptr<eng::Engine> e;
  static constexpr float kDt = 1.f / 60;

  void SetUp() override { open("game"); }
  void open(const char* scene) {
    // Resetting first destroys the old engine before the new one is built. Assignment alone would
    // build the new one while the old still lived.
    e.reset();
    e = std::make_unique<eng::Engine>(eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1});
    e->load_scene_now(scene);
  }
  // An ASSERT that fails here leaves only press(), not the calling test, which goes on with its
  // next step.
  void press(const char* control) {
    auto* c = eng::Input::of(*e).find_control(control);
    ASSERT_TRUE(c) << "no control \"" << control << "\" in " << e->scene_name();
    ASSERT_TRUE(c->accepts_input()) << control << " is not shown";
    c->script_press();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->step(kDt);
  }
  // Rounding matters because kDt is a float slightly above 1/60: 1.5 s divided by it falls just
  // short of 90, and truncation would run 89 frames.
  void run_for(double s) { frames(static_cast<int>(std::lround(s / kDt))); }
  // The handles are read again at each call, so after a scene change these return the new head and
  // run, or null when there is none.
  SnekHead* head() { return SnekHead::sh.get(); }
  CoStuff* run() { return CoStuff::cs.get(); }
  // Sets the head down on the entrance of the first burrow.
  game::Burrow2* at_a_burrow() {
    run_for(1.5);
    game::Burrow2* b = e->find_all<game::Burrow2>().at(0);
    head()->game_object().set_position(b->game_object().position());
    frames(2);
    EXPECT_TRUE(b->cangoin);
    return b;
  }
  float veil() { return e->find("/NightLight/Veil")->get_component<eng::Image>()->color.a; }
  // The -1 tells a missing manager from one that has made no request yet.
  int ads() { return game::AdsManager::am ? game::AdsManager::am->adRequests : -1; }
};

TEST_F(Arc, ANightFromThePressToTheNextDay) {
  game::Burrow2* b = at_a_burrow();
  head()->hunger = 80;
  head()->thirst = 70;
  head()->health = 60;
  press("interact");
  run_for(5);
  EXPECT_TRUE(head()->inburrow);
  EXPECT_EQ(veil(), 0);
  run_for(2);  // nightfall at 6 s: the light darkens ...
  EXPECT_GT(veil(), 0.6f);
  run_for(2.5);  // ... and lifts again
  EXPECT_LT(veil(), 0.1f);
  EXPECT_EQ(run()->Day, 2);
  EXPECT_EQ(run()->current, 10);
  EXPECT_EQ(head()->health, 100);
  // The night takes about 50 from each, 80 to 30 and 70 to 20, with room for one point of
  // difference.
  EXPECT_NEAR(head()->hunger, 30, 1.01);
  EXPECT_NEAR(head()->thirst, 20, 1.01);
  const int before = ads();
  // Energy is lowered only after the night, so the 100 found below must come from leaving the
  // burrow.
  head()->energy = 30;
  press("interact");
  run_for(1.5);
  EXPECT_FALSE(head()->inburrow);
  EXPECT_EQ(head()->energy, 100);
  EXPECT_EQ(ads(), before + 1) << "one ad for the new day";
  run_for(1);
  EXPECT_EQ(b->Espawn, 0) << "the press that brought it out does not take it back in";
  EXPECT_FALSE(b->change);
}

TEST_F(Arc, DayTwentyLeadsThroughTheEndingToTheScore) {
  at_a_burrow();
  run()->Day = 20;
  run()->buns = 2;
  press("interact");
  frames(3);
  ASSERT_EQ(e->scene_name(), "ending");
  run_for(8.1);
  EXPECT_TRUE(e->find("/UI/Challenge")->active_self()) << "the challenge pop-up at 8 s";
  run_for(6.5);
  ASSERT_EQ(e->scene_name(), "score");
  // The run has to outlive two scene loads, since the score screen takes its day and bunny counts
  // from it.
  ASSERT_TRUE(run());
  EXPECT_EQ(run()->Day, 20);
  auto* dead = e->find_first<game::Dead>();
  EXPECT_EQ(dead->daysF, 20);
  EXPECT_EQ(dead->bunny, 2);
}

TEST_F(Arc, ADeathLeadsToTheScoreAndBothExitsStartAFreshRun) {
  run_for(1);
  run()->buns = 3;
  run()->mouse = 5;
  run()->bird = 2;
  run()->Day = 3;
  run()->egg = 6;
  run()->Spoints = 40;
  run()->offspring = 25;
  head()->health = 0;
  // The two waits bracket the change of scene: not yet at 4.9 s after the death, done by 5.1 s.
  run_for(4.9);
  EXPECT_EQ(e->scene_name(), "game");
  run_for(0.2);
  ASSERT_EQ(e->scene_name(), "score");
  EXPECT_EQ(e->find_first<game::Dead>()->Escore, 915);
  run_for(2.5);
  press("retry");
  frames(2);
  ASSERT_EQ(e->scene_name(), "game");
  EXPECT_EQ(run()->buns, 0);
  EXPECT_EQ(run()->Day, 1);
  EXPECT_EQ(run()->score, 0);

  // Each exit leaves the score screen, so a second death is needed to reach it again for the menu.
  head()->health = 0;
  run_for(5.1);
  ASSERT_EQ(e->scene_name(), "score");
  run_for(2.5);
  press("menu");
  frames(2);
  EXPECT_EQ(e->scene_name(), "title");
  EXPECT_FALSE(run()) << "no run until the next game starts";
}

TEST_F(Arc, TheEagleTakesAnUnhiddenSnakeAndNothingFailsUntilTheScore) {
  run_for(1);
  e->find("/Eagles/Eagle")->set_active(true);
  // The same bracketing as for a death: the first eagle is still up at 29.9 s and the second is
  // out by 30.1 s.
  run_for(29.9);
  EXPECT_TRUE(e->find("/Eagles/Eagle")->active_self());
  run_for(0.2);
  ASSERT_TRUE(e->find("/Eagles/EagleR")->active_self());
  // A Ref turns empty when its object is destroyed, which lets the loop below watch for the
  // taking.
  eng::Ref<eng::GameObject> snake(e->find("/Player/Snake"));
  double t = 0;
  // Stepping one frame at a time starts the waits that follow right at the taking, and the 4 s
  // limit ends the loop if it never comes.
  while (snake && t < 4) {
    frames(1);
    t += kDt;
  }
  EXPECT_FALSE(snake) << "taken";
  EXPECT_FALSE(SnekHead::sh) << "every holder of the handle now finds it empty";
  run_for(1.9);
  EXPECT_EQ(e->scene_name(), "game");
  run_for(0.2);
  EXPECT_EQ(e->scene_name(), "score");
}

TEST_F(Arc, TheEagleSparesAHiddenSnake) {
  run_for(1);
  head()->hidden = true;
  e->find("/Eagles/Eagle")->set_active(true);
  run_for(30.5);
  EXPECT_FALSE(e->find("/Eagles/Eagle")->active_self());
  EXPECT_FALSE(e->find("/Eagles/EagleR")->active_self());
  // In the test above the score came within 2.1 s of the taking, so 3 more seconds in the game
  // scene show that no delayed ending is pending.
  run_for(3);
  EXPECT_TRUE(head());
  EXPECT_EQ(e->scene_name(), "game");
}

}  // namespace
