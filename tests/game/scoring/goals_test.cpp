// The goals checker in a small world: the three tiers of the food checklist with their
// rewards, the milestones, the matings, day 20 and the point target, and the panel.
#include "game/scoring/goals.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/creatures/food_boi.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"

using game::Goals;

namespace {

// The goals checker is wired by hand: SetUp gives it text lines, panels and labels, then wakes it.
// A test sets counters on the run or flags on the checker, steps the engine until a pass has come
// round, and reads colours, active flags and the head's numbers back. No test calls the check
// directly, so each wait has to be long enough for a pass.
struct GoalsWorld : ::testing::Test {
  eng::Engine e;
  Goals* g = nullptr;
  game::CoStuff* run = nullptr;
  game::SnekHead* head = nullptr;
  game::FoodBoi* food = nullptr;
  static constexpr float kDt = 1.f / 60;

  void SetUp() override {
    // These handles are static and outlive a test's engine, so a value from the previous test must
    // not be left in them.
    game::CoStuff::cs = nullptr;
    game::SnekHead::sh = nullptr;
    game::FoodBoi::fb = nullptr;
    run = e.create_object("Run")->add_component<game::CoStuff>();
    run->Daystuff.assign(200, 0);
    run->End = true;
    head = e.create_object("Head")->add_component<game::SnekHead>();
    head->tutorial = true;  // meters and movement stay still
    // The food runner is only read for its bunny flag.
    auto* lump = e.create_object("Lump");
    lump->set_active(false);
    food = lump->add_component<game::FoodBoi>();
    game::FoodBoi::fb = food;

    auto* go = e.create_object("Goals");
    // Goals is added to an inactive object and woken on the last line of SetUp, once its lists
    // hold their entries; GoalsData shows that a scene with short lists does not load.
    go->set_active(false);
    g = go->add_component<Goals>();
    for (Goals::Txt* t : {&g->bun, &g->mouse, &g->bird, &g->egg, &g->foodwhole, &g->foodwhole2,
                          &g->foodwhole3, &g->mated1T, &g->mated2T, &g->eggN, &g->day, &g->Spos,
                          &g->DayT, &g->DayO, &g->pointsT, &g->pointsOT})
      *t = text();
    for (int i = 0; i < 4; ++i) g->Aamts.push_back(text());
    g->goals = object("Panel", false);
    g->GoalsGo = object("GoalsGo", false);
    g->fw = object("Tier1", true);
    g->fw2 = object("Tier2", false);
    g->fw3 = object("Tier3", false);
    for (int i = 0; i < 8; ++i) g->allnums.push_back(object("Num", i >= 4));
    for (int i = 0; i < 4; ++i) g->updato.push_back(object("Up", false));
    g->challenge = object("Challenge", false);
    g->ps = object("Sparkle", false);
    go->set_active(true);
  }
  eng::Ref<eng::Text> text() { return e.create_object("Line")->add_component<eng::Text>(); }
  eng::GameObject* object(const char* name, bool on) {
    auto* o = e.create_object(name);
    o->set_active(on);
    return o;
  }
  void run_for(double s) {
    // As a float, kDt lies slightly above 1/60, so 0.6 / kDt is just under 36; rounding gives 36
    // frames where truncating would give 35.
    for (long i = 0, n = std::lround(s / kDt); i < n; ++i) e.step(kDt);
  }
  static bool green(const Goals::Txt& t) { return t->color == Goals::kGreen; }
  bool lines_green() const { return green(g->bun) && green(g->mouse) && green(g->bird) && green(g->egg); }
  // Not the opposite of lines_green: a single green line makes it false, so with two of four green
  // both helpers return false.
  bool lines_white() const {
    for (const Goals::Txt& t : {g->bun, g->mouse, g->bird, g->egg})
      if (green(t)) return false;
    return true;
  }
  void eat_each(int n) { run->buns = run->mouse = run->bird = run->egg = n; }
};

TEST_F(GoalsWorld, ThreeTiersWithTheirRewards) {
  // Tier 1: one of each; the bunny counts only while it is being digested.
  g->mouseB = g->birdB = true;
  eat_each(1);
  run_for(0.6);
  EXPECT_FALSE(green(g->bun));
  EXPECT_FALSE(green(g->foodwhole));
  food->bun = true;
  // The bunny count was already 1, so the flag alone held back its line and with it the whole
  // tier.
  run_for(0.5);
  EXPECT_TRUE(lines_green());
  EXPECT_TRUE(green(g->foodwhole)) << "tier 1 completes in the pass its last line turns green";
  EXPECT_FALSE(g->challenge->active_self()) << "tier 1 has no pop-up";
  run_for(2.6);
  EXPECT_TRUE(g->second);
  EXPECT_TRUE(g->fw2->active_self());
  EXPECT_FALSE(g->fw->active_self());
  EXPECT_FALSE(green(g->foodwhole));
  // Tier 2 lines need five of each; counts of 1 leave them white.
  run_for(1.0);
  EXPECT_TRUE(lines_white());

  eat_each(5);
  run_for(1.1);
  EXPECT_TRUE(green(g->foodwhole2));
  EXPECT_EQ(head->e1, 4);
  EXPECT_EQ(head->e2, 4);
  EXPECT_TRUE(g->challenge->active_self());
  EXPECT_TRUE(g->updato[2]->active_self()) << "the cheaper sprint and lunge label";
  run_for(3.1);
  EXPECT_FALSE(g->challenge->active_self());
  EXPECT_FALSE(g->updato[2]->active_self());
  EXPECT_TRUE(g->third);
  EXPECT_TRUE(g->fw3->active_self());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g->allnums[i]->active_self(), i < 4) << i;

  // 14 is one short of tier 3's fifteen of each, so the two counts pin the boundary.
  eat_each(14);
  run_for(1.1);
  EXPECT_FALSE(green(g->foodwhole3));
  eat_each(15);
  run_for(1.1);
  EXPECT_TRUE(green(g->foodwhole3));
  EXPECT_EQ(head->hN, 35);
  EXPECT_EQ(head->tN, 35);
  // Counts of 15 still meet tier 2's five, so a reward that could repeat would have been given
  // again by now.
  EXPECT_EQ(head->e1, 4) << "each reward once";
}

TEST_F(GoalsWorld, MilestonesInOnePassGiveEveryRewardOnce) {
  const float sprint = head->sprintSpeed, speed = head->overallSpeed;
  run->egg = 25;
  run->Spoints = 100;
  run_for(0.5);
  EXPECT_EQ(head->sprintSpeed, sprint + 2) << "25 eggs and 100 points in the same pass";
  EXPECT_TRUE(g->challenge->active_self());
  EXPECT_TRUE(g->updato[0]->active_self());
  run->egg = 50;
  run->Spoints = 200;
  run_for(0.5);
  EXPECT_EQ(head->overallSpeed, speed + 2);
  // The counters stay past all four thresholds for 5 more seconds, so a repeated reward would push
  // the speeds above + 2.
  run_for(5);
  EXPECT_EQ(head->sprintSpeed, sprint + 2);
  EXPECT_EQ(head->overallSpeed, speed + 2);
  EXPECT_FALSE(g->challenge->active_self());
}

TEST_F(GoalsWorld, MatingsDayTwentyAndThePointTarget) {
  g->matetimes = 2;  // two matings seen in one pass
  run_for(0.6);
  EXPECT_FALSE(green(g->mated1T));
  EXPECT_TRUE(green(g->mated2T));
  EXPECT_TRUE(g->mated2);

  // 1164 points also clear the 100 and 200 point milestones; a reward from one of them could have
  // the pop-up open at the check below.
  g->spawn6 = g->spawn7 = 1;  // the point milestones on the way are behind us
  run->Spoints = 1164;
  run_for(3.5);  // the mating pop-up is over
  EXPECT_TRUE(green(g->pointsT) && green(g->pointsOT) && green(g->Spos));
  EXPECT_FALSE(g->challenge->active_self()) << "the point target has no pop-up";

  run->Day = 20;
  run_for(0.6);
  EXPECT_TRUE(green(g->day) && green(g->DayT) && green(g->DayO));
  EXPECT_TRUE(g->challenge->active_self());
  EXPECT_EQ(g->whichCh, Goals::kNone);
  for (const auto& u : g->updato) EXPECT_FALSE(u->active_self());
}

TEST_F(GoalsWorld, OneMatingAndThenASecond) {
  g->matetimes = 1;
  run_for(0.6);
  EXPECT_TRUE(green(g->mated1T));
  EXPECT_FALSE(green(g->mated2T));
  // The first line needs a pass while the count is 1; jumping straight to 2, as in the test above,
  // skips it.
  g->matetimes = 2;
  run_for(0.5);
  EXPECT_TRUE(green(g->mated2T));
}

TEST_F(GoalsWorld, TestModeRewardsNothingAndLeavesTheCounters) {
  g->test = true;
  g->mouseB = true;
  // 60 eggs and 300 points are past the milestones that raise the speeds in the test above, so an
  // unchanged sprint speed shows that they gave nothing here.
  run->egg = 60;
  run->Spoints = 300;
  g->GoalsGo->set_active(true);
  run_for(1.1);
  EXPECT_FALSE(green(g->mouse));
  EXPECT_EQ(head->sprintSpeed, 15);
  EXPECT_FALSE(g->challenge->active_self());
  EXPECT_TRUE(g->goals->active_self());
  EXPECT_EQ(g->eggN->text, "");
}

TEST_F(GoalsWorld, ThePanelFollowsItsMarkerAndIsReadWhilePaused) {
  run->bird = 3;
  run->Day = 4;
  run_for(0.1);
  EXPECT_FALSE(g->goals->active_self());
  // With the time scale at 0 no scaled time passes, so the panel has to react to the frame itself;
  // one step must be enough.
  e.set_time_scale(0);
  g->GoalsGo->set_active(true);
  e.step(kDt);
  EXPECT_TRUE(g->On);
  EXPECT_TRUE(g->goals->active_self());
  EXPECT_EQ(g->Aamts[0]->text, "3");
  EXPECT_EQ(g->day->text, "4");
  g->GoalsGo->set_active(false);
  e.step(kDt);
  EXPECT_FALSE(g->goals->active_self());
}

TEST(GoalsData, ShortListsAreLoadErrors) {
  eng::Engine e;
  eng::Json goals = {{"name", "Goals"}, {"components", eng::Json::array({{{"type", "Goals"}}})}};
  try {
    e.load_scene_json("x", eng::Json{{"objects", eng::Json::array({goals})}});
    ADD_FAILURE() << "loaded";
  } catch (const eng::SceneError& err) {
    const std::string w = err.what();
    // All three shortages must be in the one message, each behind the object's path and the
    // component's type, so the load may not stop at the first short list.
    for (const char* f : {"allnums has 0 entries; 8", "Aamts has 0 entries; 4", "updato has 0 entries; 4"})
      EXPECT_NE(w.find(std::string("/Goals: Goals: ") + f), std::string::npos) << w;
  }
}

}  // namespace
