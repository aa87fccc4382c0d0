// Window events turned into the game's controls: keys and controller buttons hold the
// named on-screen controls, fingers and the mouse press what they land on (several at
// once), quick taps are not lost, and losing focus lets go of everything.
#ifdef SNEK_WINDOW

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sdl/controls.h"
#include "platform/backend/display.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"

using app::sdl::Controls;

namespace {

// 320 x 180 at one pixel a canvas unit. Window positions of the controls' centres:
// turn-left (40, 140), move (160, 140), turn-right (280, 140), sprint (160, 40),
// scent-on (40, 40), scent-off (280, 40), bite (100, 90), arrow-up (220, 90).
const char* kScene = R"({"objects": [
  {"name": "Markers", "children": [
     {"name": "LGo", "active": false}, {"name": "RGo", "active": false},
     {"name": "Bub1", "active": false}, {"name": "Bub2", "active": false}]},
  {"name": "HUD", "components": [
     {"type": "Canvas", "renderMode": "ScreenSpaceOverlay"},
     {"type": "CanvasScaler", "referenceResolution": [320, 180], "matchWidthOrHeight": 1}],
   "children": [
     {"name": "TurnLeft", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
         "anchoredPosition": [40, 40], "sizeDelta": [60, 60]},
        {"type": "Button", "controlName": "turn-left", "holdActive": "/Markers/LGo"}]},
     {"name": "TurnRight", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [0.5, 0.5],
         "anchoredPosition": [-40, 40], "sizeDelta": [60, 60]},
        {"type": "Button", "controlName": "turn-right", "holdActive": "/Markers/RGo"}]},
     {"name": "Move", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5],
         "anchoredPosition": [0, 40], "sizeDelta": [60, 60]},
        {"type": "Joystick", "controlName": "move", "deadZone": 0.1}]},
     {"name": "Sprint", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
         "anchoredPosition": [0, -40], "sizeDelta": [60, 60]},
        {"type": "Joystick", "controlName": "sprint", "deadZone": 0.1}]},
     {"name": "ScentOn", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 0.5],
         "anchoredPosition": [40, -40], "sizeDelta": [60, 60]},
        {"type": "Button", "controlName": "scent-on", "activateOnPress": "/Markers/Bub2",
         "deactivateOnPress": "/Markers/Bub1"}]},
     {"name": "ScentOff", "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
         "anchoredPosition": [-40, -40], "sizeDelta": [60, 60]},
        {"type": "Button", "controlName": "scent-off", "activateOnPress": "/Markers/Bub1",
         "deactivateOnPress": "/Markers/Bub2"}]},
     {"name": "Bite", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
         "pivot": [0.5, 0.5], "anchoredPosition": [-60, 0], "sizeDelta": [40, 40]},
        {"type": "Button", "controlName": "bite"}]},
     {"name": "ArrowUp", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
         "pivot": [0.5, 0.5], "anchoredPosition": [60, 0], "sizeDelta": [40, 40]},
        {"type": "Button", "controlName": "arrow-up", "hideOnPress": true}]}]}
]})";

// Only the scancode, the physical key, is filled in. The zeroed event leaves repeat at 0, so a
// key-down counts as a fresh press; a test of auto-repeat sets that field itself.
SDL_Event key_event(SDL_Scancode sc, bool down) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.keysym.scancode = sc;
  return ev;
}

// Takes pixels of the 320 x 180 window with y growing downwards, and sends them as SDL does for
// touches, as fractions: (40, 140) becomes about (0.125, 0.778).
SDL_Event finger_event(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event ev{};
  ev.type = type;
  ev.tfinger.fingerId = id;
  ev.tfinger.x = x / 320.f;  // fractions of the window
  ev.tfinger.y = y / 180.f;
  return ev;
}

// v runs from -1 to 1, or from 0 to 1 for a trigger. Scaling by 32767 keeps both ends inside
// Sint16: -0.8 is sent as -26213. On a stick's Y axis negative is up. The default pad id is the
// one pad_button uses, so both helpers speak for one controller.
SDL_Event axis_event(SDL_GameControllerAxis axis, float v, SDL_JoystickID pad = 7) {
  SDL_Event ev{};
  ev.type = SDL_CONTROLLERAXISMOTION;
  ev.caxis.which = pad;
  ev.caxis.axis = static_cast<Uint8>(axis);
  ev.caxis.value = static_cast<Sint16>(v * 32767);
  return ev;
}

SDL_Event pad_button(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 7) {
  SDL_Event ev{};
  ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  ev.cbutton.which = pad;
  ev.cbutton.button = static_cast<Uint8>(b);
  return ev;
}

// A running scene with Controls on top of it. A test sends events, steps a frame and then looks at
// the scene or the input. Members are destroyed in reverse order, so the Controls go before the
// engine they were built on.
struct ControlsTest : ::testing::Test {
  eng::Engine e;
  std::unique_ptr<Controls> c;
  void SetUp() override {
    eng::Display::of(e).set_screen({320, 180});
    e.load_scene_json("controls", eng::Json::parse(kScene));
    c = std::make_unique<Controls>(e);
    // One frame runs before any event, so a test starts from a scene that has already been
    // stepped.
    step();
  }
  // The first size is the drawing surface in pixels, the second the window in points. They are
  // equal by default, so mouse positions need no scaling unless a test passes a smaller window.
  app::sdl::FrontAction send(const SDL_Event& ev, int win_w = 320, int win_h = 180) {
    return c->handle(ev, 320, 180, win_w, win_h);
  }
  // The game's frame comes first and after_frame second, so whatever was sent since the last step
  // is there for the game to see before Controls moves on.
  void step() {
    e.step(1.f / 60);
    c->after_frame();
  }
  // Reads the object's own flag. The result of find is used unchecked here and in the two helpers
  // below, so a path has to exist in kScene.
  bool active(const char* path) { return e.find(path)->active_self(); }
  eng::Button* button(const char* path) { return e.find(path)->get_component<eng::Button>(); }
  eng::Joystick* stick(const char* path) { return e.find(path)->get_component<eng::Joystick>(); }
  eng::Input& input() { return eng::Input::of(e); }
};

TEST_F(ControlsTest, KeysHoldTheirControlsUntilTheyComeUp) {
  const struct {
    SDL_Scancode key;
    const char* path;
  } cases[] = {
      {SDL_SCANCODE_A, "/HUD/TurnLeft"}, {SDL_SCANCODE_D, "/HUD/TurnRight"},
      {SDL_SCANCODE_W, "/HUD/Move"},     {SDL_SCANCODE_LSHIFT, "/HUD/Sprint"},
      {SDL_SCANCODE_SPACE, "/HUD/Bite"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.path);
    // Works for both kinds of control: a path without a Button falls through to its Joystick,
    // which a key has to push fully up, to exactly (0, 1).
    auto held = [&] {
      if (auto* b = button(k.path)) return b->held();
      auto* j = stick(k.path);
      return j->Horizontal() == 0 && j->Vertical() == 1;  // straight up
    };
    send(key_event(k.key, true));
    step();
    EXPECT_TRUE(held());
    step();
    EXPECT_TRUE(held());  // still down
    send(key_event(k.key, false));
    step();
    EXPECT_FALSE(held());
  }
  // The turn buttons' markers follow them.
  send(key_event(SDL_SCANCODE_A, true));
  step();
  EXPECT_TRUE(active("/Markers/LGo"));
  send(key_event(SDL_SCANCODE_A, false));
  step();
  EXPECT_FALSE(active("/Markers/LGo"));
}

// The A key and the left stick both hold turn-left. Letting go of the key must leave the button
// held, because the stick at -0.8 still asks for it.
TEST_F(ControlsTest, AControlHeldFromTwoPlacesIsLetGoWhenBothLetGo) {
  send(key_event(SDL_SCANCODE_A, true));
  send(axis_event(SDL_CONTROLLER_AXIS_LEFTX, -0.8f));
  step();
  send(key_event(SDL_SCANCODE_A, false));
  step();
  EXPECT_TRUE(button("/HUD/TurnLeft")->held());
  // The stick has hysteresis: it lets go only well inside the threshold.
  send(axis_event(SDL_CONTROLLER_AXIS_LEFTX, -0.38f));
  step();
  EXPECT_TRUE(button("/HUD/TurnLeft")->held());
  // With the key up, -0.38 alone was still enough to keep the button held; -0.1 is close enough to
  // the centre to release it.
  send(axis_event(SDL_CONTROLLER_AXIS_LEFTX, -0.1f));
  step();
  EXPECT_FALSE(button("/HUD/TurnLeft")->held());
}

TEST_F(ControlsTest, TheControllerDrivesTheSameControls) {
  send(axis_event(SDL_CONTROLLER_AXIS_LEFTY, -0.9f));  // forward
  send(axis_event(SDL_CONTROLLER_AXIS_LEFTX, 0.7f));   // and right
  send(axis_event(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f));
  send(pad_button(SDL_CONTROLLER_BUTTON_A, true));
  send(pad_button(SDL_CONTROLLER_BUTTON_START, true));
  step();
  // Exactly 1 although the stick was sent at -0.9: past its threshold it pushes the joystick all
  // the way, as the W key does.
  EXPECT_EQ(stick("/HUD/Move")->Vertical(), 1);
  EXPECT_TRUE(button("/HUD/TurnRight")->held());
  EXPECT_FALSE(button("/HUD/TurnLeft")->held());
  EXPECT_EQ(stick("/HUD/Sprint")->Vertical(), 1);
  EXPECT_TRUE(button("/HUD/Bite")->pressed());
  EXPECT_TRUE(input().key_down(eng::Key::Escape));  // Start pauses
  // Unplugging the controller lets go of what it held.
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal SDL puts the controller's instance id here, so it has to match the 7 that the
  // helpers send. No button-up or centred axis follows; the removal alone has to release
  // everything this pad held.
  gone.cdevice.which = 7;
  send(gone);
  step();
  EXPECT_FALSE(stick("/HUD/Move")->deflected());
  EXPECT_FALSE(button("/HUD/TurnRight")->held());
  EXPECT_FALSE(button("/HUD/Bite")->held());
}

// One key goes two ways: it presses the scene's arrow-up button, whose hideOnPress turns the
// object off, and it reaches the input as Key::Up. The key-up must still arrive although the
// button is hidden by then.
TEST_F(ControlsTest, ArrowKeysAnswerPromptsAndAreKeysToo) {
  send(key_event(SDL_SCANCODE_UP, true));
  step();
  EXPECT_TRUE(input().key_down(eng::Key::Up));
  EXPECT_FALSE(active("/HUD/ArrowUp"));  // pressed, so it hid itself
  send(key_event(SDL_SCANCODE_UP, false));
  step();
  EXPECT_TRUE(input().key_up(eng::Key::Up));
}

TEST_F(ControlsTest, AKeyTappedBetweenTwoFramesIsStillSeen) {
  send(key_event(SDL_SCANCODE_ESCAPE, true));
  send(key_event(SDL_SCANCODE_ESCAPE, false));
  // Both events came before this frame, so the key is already up when the game first looks. The
  // press has to be shown for this frame and be gone by the next, not stay stuck.
  step();
  EXPECT_TRUE(input().key_down(eng::Key::Escape));
  step();
  EXPECT_FALSE(input().key_held(eng::Key::Escape));
  // The same for a control: a press lasting less than a frame is a press.
  send(key_event(SDL_SCANCODE_SPACE, true));
  send(key_event(SDL_SCANCODE_SPACE, false));
  step();
  EXPECT_TRUE(button("/HUD/Bite")->pressed());
}

TEST_F(ControlsTest, TabSwitchesTheScentViewAndFollowsTheScreenButtons) {
  send(key_event(SDL_SCANCODE_TAB, true));
  step();
  EXPECT_TRUE(active("/Markers/Bub2"));  // on
  // No key-up is sent in between; with repeat at 0 each key-down is a press of its own.
  send(key_event(SDL_SCANCODE_TAB, true));
  step();
  EXPECT_TRUE(active("/Markers/Bub1"));  // off
  EXPECT_FALSE(active("/Markers/Bub2"));
  // Turned on by a finger: the next Tab turns it off, not on again.
  send(finger_event(SDL_FINGERDOWN, 1, 40, 40));
  send(finger_event(SDL_FINGERUP, 1, 40, 40));
  step();
  ASSERT_TRUE(active("/Markers/Bub2"));
  // Tab has been pressed twice, so a plain count of presses would now choose scent-on again and
  // leave Bub2 active. The choice has to follow what the finger did last.
  send(key_event(SDL_SCANCODE_TAB, true));
  step();
  EXPECT_TRUE(active("/Markers/Bub1"));
  EXPECT_FALSE(active("/Markers/Bub2"));
}

TEST_F(ControlsTest, SeveralFingersHoldSeveralControls) {
  // One finger turns, another pushes the move joystick up, a third bites.
  send(finger_event(SDL_FINGERDOWN, 101, 40, 140));
  send(finger_event(SDL_FINGERDOWN, 202, 160, 140));
  // The finger lands on the joystick's centre and slides from y 140 to 115, which is up: 25 of the
  // 30 pixels to the control's edge.
  send(finger_event(SDL_FINGERMOTION, 202, 160, 115));
  send(finger_event(SDL_FINGERDOWN, 303, 100, 90));
  step();
  EXPECT_TRUE(button("/HUD/TurnLeft")->held());
  EXPECT_GT(stick("/HUD/Move")->Vertical(), 0.5f);
  EXPECT_TRUE(button("/HUD/Bite")->pressed());
  // Lifting one finger may release only what that finger held. Bite was newly pressed in the last
  // frame and is now merely held.
  send(finger_event(SDL_FINGERUP, 101, 40, 140));
  step();
  EXPECT_FALSE(button("/HUD/TurnLeft")->held());
  EXPECT_TRUE(stick("/HUD/Move")->deflected());
  EXPECT_TRUE(button("/HUD/Bite")->held());
}

TEST_F(ControlsTest, TheMouseIsAFingerInWindowPoints) {
  // A window of 160 x 90 points drawn at 320 x 180 pixels (a high-density screen).
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 140;  // 280 px: the right turn button
  down.button.y = 70;
  send(down, 160, 90);
  step();
  EXPECT_TRUE(button("/HUD/TurnRight")->held());
  // SDL's mouse copy of a touch is not a second finger.
  SDL_Event copy = down;
  copy.button.which = SDL_TOUCH_MOUSEID;
  // At two pixels a point this is (40, 140), the centre of turn-left. Taken for a finger, the copy
  // would hold that button and fail the check below.
  copy.button.x = 20;
  send(copy, 160, 90);
  step();
  EXPECT_FALSE(button("/HUD/TurnLeft")->held());
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  send(up, 160, 90);
  step();
  EXPECT_FALSE(button("/HUD/TurnRight")->held());
}

// Holds something from each kind of source: W and A on controls, LCtrl as a plain key, a finger on
// turn-right and the trigger on sprint. The asserts make sure that things were held, or the checks
// after the release would prove nothing.
TEST_F(ControlsTest, LosingFocusLetsGoOfEverything) {
  send(key_event(SDL_SCANCODE_W, true));
  send(key_event(SDL_SCANCODE_A, true));
  send(key_event(SDL_SCANCODE_LCTRL, true));
  send(finger_event(SDL_FINGERDOWN, 5, 280, 140));
  send(axis_event(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f));
  step();
  ASSERT_TRUE(button("/HUD/TurnRight")->held());
  ASSERT_TRUE(input().key_held(eng::Key::LCtrl));
  // No key-up or finger-up is sent, just as none can be counted on once the window has lost focus.
  c->release_all();
  step();
  EXPECT_EQ(c->held_count(), 0u);
  EXPECT_FALSE(stick("/HUD/Move")->deflected());
  EXPECT_FALSE(stick("/HUD/Sprint")->deflected());
  EXPECT_FALSE(button("/HUD/TurnLeft")->held());
  EXPECT_FALSE(button("/HUD/TurnRight")->held());
  EXPECT_FALSE(input().key_held(eng::Key::LCtrl));
  EXPECT_TRUE(input().fingers().empty());
}

// The action is what handle returns, so these checks need no frame in between.
TEST_F(ControlsTest, FrontEndKeysAreTheFrontEndsOwn) {
  EXPECT_EQ(send(key_event(SDL_SCANCODE_F1, true)), app::sdl::FrontAction::ToggleHelp);
  EXPECT_EQ(send(key_event(SDL_SCANCODE_F11, true)), app::sdl::FrontAction::ToggleFullscreen);
  EXPECT_EQ(send(key_event(SDL_SCANCODE_F9, true)), app::sdl::FrontAction::SaveRecording);
  EXPECT_EQ(send(pad_button(SDL_CONTROLLER_BUTTON_BACK, true)), app::sdl::FrontAction::ToggleHelp);
  SDL_Event repeat = key_event(SDL_SCANCODE_F1, true);
  repeat.key.repeat = 1;  // a key held down repeats: not another toggle
  EXPECT_EQ(send(repeat), app::sdl::FrontAction::None);
}

}  // namespace

#endif  // SNEK_WINDOW
