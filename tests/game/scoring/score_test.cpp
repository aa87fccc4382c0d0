// The death delay and the score screen as authored: the tallies and the score of a run,
// the counting up, the marker walk over the day timeline, and the two exits that start a
// fresh run.
#include <gtest/gtest.h>

#include "game/run/co_stuff.h"
#include "game/scoring/dead.h"
#include "platform/core/engine.h"

using game::CoStuff;
using game::Dead;

namespace {

// The run state is built by hand and the score screen is loaded from its scene. A test fills in
// the run, calls open(), then steps through the counting and reads texts and active flags back.
// The order matters: the tallies are already checked when open() returns, so the run has to be
// complete before it.
struct ScoreScreen : ::testing::Test {
  eng::Engine e{eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1}};
  CoStuff* run = nullptr;
  Dead* dead = nullptr;
  static constexpr float kDt = 1.f / 60;

  void SetUp() override {
    CoStuff::cs = nullptr;
    run = e.create_object("Run")->add_component<CoStuff>();
    run->Daystuff.assign(200, 0);
    run->End = true;
  }
  // The run of the score's worked example: 300 + 125 + 300 + 60 + 130.
  void example_run() {
    run->buns = 3;
    run->mouse = 5;
    run->bird = 2;
    run->Day = 3;
    run->egg = 6;
    run->Spoints = 40;
    run->offspring = 25;
  }
  void open() {
    e.load_scene_now("score");
    e.step(kDt);
    dead = e.find_first<Dead>();
    ASSERT_NE(dead, nullptr);
  }
  void run_for(double s) {
    for (long i = 0, n = std::lround(s / kDt); i < n; ++i) e.step(kDt);
  }
  eng::GameObject* marker(const char* name) { return e.find(std::string("/Intro/Markers/") + name); }
  // An unset reference reads as a visible text, so a check fails with a message instead of
  // crashing.
  std::string text(const eng::Ref<eng::Text>& t) { return t ? t->text : "<none>"; }
};

TEST(Score, TheFormulaAndTheDaysReached) {
  // The fourth argument is the days counted, 4 for a death on day 3; with the other counts of
  // example_run the terms sum to 300 + 125 + 300 + 60 + 130 = 915.
  EXPECT_EQ(Dead::score_of(3, 5, 2, 4, 6, 40, 25), 915);
  EXPECT_EQ(Dead::four_digits(1), "0001");
  EXPECT_EQ(Dead::four_digits(915), "0915");
  EXPECT_EQ(Dead::four_digits(12345), "12345");
}

TEST_F(ScoreScreen, TalliesScoreAndCountingUp) {
  example_run();
  open();
  EXPECT_EQ(dead->Escore, 915);
  EXPECT_EQ(dead->daysF, 4) << "a death on day 3 counts 4 days";
  EXPECT_EQ(run->score, 915);
  EXPECT_FALSE(dead->ScoreWhole->active_self()) << "the summary waits for its cue";
  // Stops on the first frame with the cue, at most 200 frames or 3.3 seconds in, so that the total
  // is read before it counts past 1.
  for (int i = 0; i < 200 && !dead->scoreB; ++i) e.step(kDt);
  ASSERT_TRUE(dead->scoreB);
  EXPECT_TRUE(dead->ScoreWhole->active_self());
  EXPECT_EQ(text(dead->score), "0001") << "the first value the total shows";
  run_for(0.5);
  EXPECT_EQ(text(dead->bunnyT), "2");
  EXPECT_FALSE(dead->pc->active_self());
  run_for(1.0);
  EXPECT_TRUE(dead->pc->active_self()) << "three bunnies, counted";
  EXPECT_FALSE(dead->pc2->active_self()) << "five mice take longer";
  run_for(1.2);
  EXPECT_TRUE(dead->pc2->active_self());
  EXPECT_TRUE(dead->CAs->isPlaying());
  run_for(14);
  EXPECT_EQ(text(dead->offspringT), "25");
  EXPECT_EQ(text(dead->days), "4");
  EXPECT_EQ(dead->Cscore, 915);
  EXPECT_EQ(text(dead->score), "0915");
  EXPECT_TRUE(dead->pc5->active_self());
  EXPECT_FALSE(dead->CAs->isPlaying());
  EXPECT_FALSE(dead->routine_running("ScoreI"));
}

TEST_F(ScoreScreen, SkipShowsTheTotalAtOnce) {
  run->Day = 20;
  open();
  EXPECT_EQ(dead->daysF, 20) << "day 20 counts 20 days";
  run_for(2.5);
  marker("ClickS")->set_active(true);
  run_for(0.1);
  EXPECT_EQ(text(dead->score), std::to_string(dead->Escore));
  EXPECT_FALSE(dead->routine_running("Finalscore"));
}

TEST_F(ScoreScreen, TheMarkerWalkPlacesOneMarkerPerEventButNoneInTheLastSlot) {
  run->Daystuff[0] = game::kMouse;
  run->Daystuff[2] = game::kDrink;
  run->Daystuff[12] = game::kBird;
  // write_event puts events past the end of the timeline into slot 199 too; the walk ends on that
  // slot without placing a marker.
  run->Daystuff[199] = game::kEgg;
  open();
  run_for(41);
  // The markers are root objects named score_marker_ plus the event. The prefix is 13 characters
  // long, so substr(13) leaves the event name, and the comparison also checks their order among
  // the roots.
  std::vector<std::string> names;
  for (eng::GameObject* r : e.roots())
    if (r->name().rfind("score_marker_", 0) == 0) names.push_back(r->name().substr(13));
  EXPECT_EQ(names, (std::vector<std::string>{"mouse", "drink", "bird"}));
  EXPECT_EQ(e.find("/score_marker_bird")->position(), dead->Dpoints[12]->position());
  EXPECT_EQ(dead->current, 199);
  // The bar has reached day 2's column (a death on day 1).
  EXPECT_EQ(dead->bigbar->position().x, dead->points[2]->position().x);
  EXPECT_TRUE(dead->Dmarker->active_self());
}

TEST_F(ScoreScreen, BothExitsStartAFreshRun) {
  struct Exit {
    const char* marker;
    const char* scene;
  };
  for (const Exit& x : {Exit{"RetG", "game"}, Exit{"escG", "title"}}) {
    SCOPED_TRACE(x.marker);
    // The first round uses the run from SetUp; the second needs a new one, because the exit
    // destroyed the old run and the handle is cleared at the end of the loop.
    if (!CoStuff::cs) run = e.create_object("Run")->add_component<CoStuff>();
    run->Daystuff.assign(200, 0);
    example_run();
    eng::Ref<CoStuff> old(run);
    open();
    run_for(2.1);
    marker(x.marker)->set_active(true);
    run_for(0.1);
    EXPECT_EQ(e.scene_name(), x.scene);
    EXPECT_FALSE(old) << "the run state was destroyed";
    // The game scene starts a run of its own at once; the title holds none until then.
    if (CoStuff::cs) {
      EXPECT_EQ(CoStuff::cs->buns, 0);
      EXPECT_EQ(CoStuff::cs->Day, 1);
    }
    CoStuff::cs = nullptr;
    // Goes over a copy of the root list, since destroying objects may change the list itself; the
    // step that follows lets the destruction finish before the next scene is loaded.
    for (eng::GameObject* r : std::vector<eng::GameObject*>(e.roots())) e.destroy(r);
    e.step(kDt);
  }
}

}  // namespace
