// The pause over a live snake: time frozen, the panel and its buttons, the bite pressed
// during the pause; the display panel's scaling and quality, and the saved scaling
// applied beside a canvas.
#include "game/ui/pause_menu.h"

#include <gtest/gtest.h>

#include "../snake/snake_fixture.h"
#include "game/run/save_info.h"
#include "platform/backend/display.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"

namespace {

// Adds the pause menu's four objects to the snake world, all inactive. Resume, pause and quit act
// as markers: a test activates one in place of a button press, and the menu takes it on a
// following frame and switches it off again.
struct Pause : snake_test::SnakeWorld {
  eng::GameObject* panel = nullptr;
  eng::GameObject* resume = nullptr;
  eng::GameObject* pause_button = nullptr;
  eng::GameObject* quit = nullptr;

  void SetUp() override {
    SnakeWorld::SetUp();
    auto marker = [&](const char* name) {
      auto* g = e.create_object(name);
      g->set_active(false);
      return g;
    };
    panel = marker("Panel");
    resume = marker("ResumeGo");
    pause_button = marker("PauseGo");
    quit = marker("QuitGo");
    pause->Pausem = panel;
    pause->ResumeGo = resume;
    pause->PauseGo = pause_button;
    pause->QuitGo = quit;
  }
  void back_key() { eng::Input::of(e).tap_key(eng::Key::Escape); }
};

TEST_F(Pause, TheBackKeyPausesAndResumesAndTimeStandsStillBetween) {
  settle();
  // Keeps the snake crawling, so that an unchanged position during the pause proves something.
  joy->script_hold(0, 1);
  frames(5);
  back_key();
  frames(1);
  ASSERT_TRUE(pause->paused);
  EXPECT_TRUE(panel->active_self());
  EXPECT_EQ(e.time_scale(), 0);
  const double t = e.time();
  // Read after the frame that took the pause, so the exact comparisons below allow no movement at
  // all while time stands still.
  const float hunger = head->hunger, y = pos().y;
  run_for(30);  // longer than a drain step of the meters
  EXPECT_EQ(e.time(), t);
  EXPECT_EQ(pos().y, y);
  EXPECT_EQ(head->hunger, hunger);
  back_key();
  frames(2);
  EXPECT_FALSE(pause->paused);
  EXPECT_FALSE(panel->active_self());
  EXPECT_EQ(e.time_scale(), 1);
  EXPECT_GT(pos().y, y) << "the snake crawls on";
}

TEST_F(Pause, ABitePressedDuringThePauseStartsOnTheFirstFrameAfterIt) {
  settle();
  back_key();
  frames(2);
  bb->set_enabled(true);  // the bite button's press
  frames(1);
  EXPECT_TRUE(head->MBite) << "the press is taken at once";
  run_for(5);
  EXPECT_TRUE(head->MBite) << "the two-second pulse does not run down while paused";
  EXPECT_EQ(head->BiteSpawn, 0) << "no bite while paused";
  resume->set_active(true);  // the resume button
  e.step(kDt);
  // The second step is taken only if the first brought no bite, so exactly one bite is expected
  // whichever component runs first.
  if (head->BiteSpawn == 0) e.step(kDt);  // the head may have run before the pause menu
  EXPECT_EQ(head->BiteSpawn, 1);
  EXPECT_FALSE(pause->paused);
  EXPECT_FALSE(resume->active_self()) << "a marker is taken once";
}

TEST_F(Pause, TheHudButtonPausesTheResumeButtonResumesAndQuitEndsTheApplication) {
  settle();
  pause_button->set_active(true);
  frames(1);
  EXPECT_TRUE(pause->paused);
  EXPECT_FALSE(pause_button->active_self());
  resume->set_active(true);
  frames(1);
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(e.time_scale(), 1);
  resume->set_active(true);  // resuming an unpaused game changes nothing
  frames(1);
  EXPECT_FALSE(pause->paused);
  back_key();
  frames(2);
  quit->set_active(true);
  frames(1);
  EXPECT_TRUE(eng::Display::of(e).quit_requested());
}

// The display panel over a canvas, with the live settings holder.
struct DisplayPanel : ::testing::Test {
  eng::Engine e;
  game::SaveInfo* settings = nullptr;
  eng::CanvasScaler* scaler = nullptr;
  game::TestC* panel = nullptr;
  eng::Text* number = nullptr;

  void SetUp() override {
    game::testing::reset_global_handles();
    settings = e.create_object("Settings")->add_component<game::SaveInfo>();
    // Neither end of the range, and not the 10 a game starts with, so finding 3 in the panel shows
    // that it was read from the holder.
    settings->Change = 3;
    auto* cv = e.create_object("Canvas");
    cv->add_component<eng::Canvas>();
    scaler = cv->add_component<eng::CanvasScaler>();
    auto* go = e.create_object("Display", cv);
    number = e.create_object("Number", go)->add_component<eng::Text>();
    // Inactive while the component is added and wired, so that the panel first becomes active with
    // its scaler and its text already set.
    go->set_active(false);
    panel = go->add_component<game::TestC>();
    panel->cs = scaler;
    panel->Number = number;
    go->set_active(true);
  }
};

TEST_F(DisplayPanel, ScalingMovesInWholeStepsWithinZeroAndTenAndReachesTheHolderAtOnce) {
  e.step(1.f / 60);
  EXPECT_EQ(panel->Change, 3) << "taken from the holder before the first frame";
  struct Step {
    bool up;
    int times;
    float want;
  } steps[] = {{true, 1, 4},  {true, 9, 10}, {true, 1, 10},
               {false, 3, 7}, {false, 9, 0}, {false, 1, 0}};
  for (const Step& s : steps) {
    // All presses of a row fall between two frames, so several presses within one frame must each
    // count.
    for (int i = 0; i < s.times; ++i) s.up ? panel->ScreenUp() : panel->ScreenDown();
    e.step(1.f / 60);
    EXPECT_EQ(panel->Change, s.want);
    EXPECT_EQ(settings->Change, s.want);
    // The scaler takes a tenth of the setting: 4 becomes 0.4 and 10 becomes 1.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, s.want / 10);
    EXPECT_EQ(number->text, std::to_string(static_cast<int>(s.want)));
  }
}

TEST_F(DisplayPanel, QualityButtonsSetTheLevelAndTheHolderDoesNotKeepIt) {
  auto& display = eng::Display::of(e);
  e.step(1.f / 60);
  // Out of order, so that a button which merely stepped the level up or down would be caught.
  for (int level : {0, 2, 1, 3}) {
    if (level == 0) panel->VLow();
    if (level == 1) panel->Low();
    if (level == 2) panel->Med();
    if (level == 3) panel->High();
    e.step(1.f / 60);
    EXPECT_EQ(display.quality_level(), level);
    EXPECT_EQ(panel->qualityLevel, level);
    EXPECT_TRUE(display.quality_apply_expensive());
  }
  EXPECT_EQ(settings->Change, 3) << "the quality is not a setting";
}

TEST_F(DisplayPanel, TheSavedScalingAppliesBesideEveryCanvasAtItsStart) {
  settings->Change = 6;
  auto* cv = e.create_object("Hud");
  cv->add_component<eng::Canvas>();
  auto* cs = cv->add_component<eng::CanvasScaler>();
  // Starts away from the expected value, so the 0.6 below can only have come from the saved 6.
  cs->matchWidthOrHeight = 1;
  auto* csca = cv->add_component<game::Csca>();
  csca->cs = cs;
  // Set before the first frame: the component has to pick up the level in force when it starts.
  eng::Display::of(e).set_quality_level(1);
  e.step(1.f / 60);
  EXPECT_FLOAT_EQ(cs->matchWidthOrHeight, 0.6f);
  EXPECT_EQ(csca->qualityLevel, 1);
}

}  // namespace
