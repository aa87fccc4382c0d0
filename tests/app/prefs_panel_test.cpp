// The preferences panel driven by the events a player makes: choosing rows, stepping
// values, rebinding an action to the next key or controller button, cancelling, closing.
#ifdef SNEK_WINDOW

#include "app/sdl/prefs_panel.h"

#include <gtest/gtest.h>

namespace {

using Result = app::sdl::PrefsPanel::Result;

// Only the type and scancode are set; the rest, including the keycode, stays zero, so these tests
// depend on the physical key alone.
SDL_Event key(SDL_Scancode sc) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = sc;
  return e;
}
SDL_Event pad(SDL_GameControllerButton b) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

// The panel edits the preferences it is built on, so tests read results straight from prefs. prefs
// must stay declared first, because members are constructed in that order.
struct Panel : ::testing::Test {
  app::sdl::Preferences prefs;
  app::sdl::PrefsPanel panel{prefs};
  Result send(const SDL_Event& e) { return panel.handle(e, 1280, 720, 1, 1); }
  void down(int n) {
    for (int i = 0; i < n; ++i) send(key(SDL_SCANCODE_DOWN));
  }
};

TEST_F(Panel, ValuesStepWithinTheirRangesAndEachChangeIsReported) {
  EXPECT_EQ(send(key(SDL_SCANCODE_RIGHT)), Result::Changed);
  EXPECT_FLOAT_EQ(prefs.music, 0.8f);
  for (int i = 0; i < 5; ++i) send(key(SDL_SCANCODE_RIGHT));
  EXPECT_FLOAT_EQ(prefs.music, 1.f) << "stops at full";
  down(1);
  for (int i = 0; i < 12; ++i) send(key(SDL_SCANCODE_LEFT));
  EXPECT_FLOAT_EQ(prefs.effects, 0.f) << "stops at silent";
  down(1);
  send(key(SDL_SCANCODE_RIGHT));
  EXPECT_EQ(prefs.touch, app::sdl::Preferences::Touch::Shown);
  send(key(SDL_SCANCODE_RIGHT));
  EXPECT_EQ(prefs.touch, app::sdl::Preferences::Touch::Hidden);
  down(1);
  EXPECT_EQ(send(key(SDL_SCANCODE_RETURN)), Result::Changed);
  EXPECT_TRUE(prefs.fullscreen);
}

TEST_F(Panel, EnterRebindsTheChosenActionToTheNextKeyOrButtonAndEscapeCancels) {
  // Rows count from 0: values take 0 to 3, actions start at 4, so the action at index 4 is row 8,
  // eight presses down from the top.
  const int bite_row = 4 + 4;  // four value rows, then move, turns, sprint, bite
  // Stops the test if the action order changes, before a wrong row is rebound.
  ASSERT_STREQ(app::sdl::Preferences::actions()[4].id, "bite");
  down(bite_row);
  // Enter only starts the wait; nothing has changed yet, hence None.
  EXPECT_EQ(send(key(SDL_SCANCODE_RETURN)), Result::None);
  EXPECT_TRUE(panel.waiting_for_binding());
  EXPECT_EQ(send(key(SDL_SCANCODE_J)), Result::Changed);
  EXPECT_EQ(prefs.keys.at("bite"), "J");
  EXPECT_FALSE(panel.waiting_for_binding());

  send(key(SDL_SCANCODE_RETURN));
  EXPECT_EQ(send(key(SDL_SCANCODE_ESCAPE)), Result::None) << "Escape cancels, it does not close";
  EXPECT_EQ(prefs.keys.at("bite"), "J");

  send(key(SDL_SCANCODE_RETURN));
  // Keys and buttons live in separate maps, so binding one leaves the other alone.
  EXPECT_EQ(send(pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)), Result::Changed);
  EXPECT_EQ(prefs.buttons.at("bite"), "rightshoulder");

  send(key(SDL_SCANCODE_RETURN));
  // A key serves one action: bite takes E and interact's entry stays in the map, since at() would
  // throw if it were erased.
  send(key(SDL_SCANCODE_E));  // interact's key
  EXPECT_EQ(prefs.keys.at("bite"), "E");
  EXPECT_EQ(prefs.keys.at("interact"), "");

  // With no binding pending, the same key now closes the panel.
  EXPECT_EQ(send(key(SDL_SCANCODE_ESCAPE)), Result::Closed);
}

TEST_F(Panel, TheLastRowAndAClickBesideThePanelClose) {
  send(key(SDL_SCANCODE_UP));  // wraps to the last row
  EXPECT_EQ(send(key(SDL_SCANCODE_RETURN)), Result::Closed);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.x = 5;
  // Half of the 720 height, so the click misses the panel only sideways, near the left edge.
  click.button.y = 360;
  EXPECT_EQ(send(click), Result::Closed);
}

}  // namespace

#endif  // SNEK_WINDOW
