// The on-screen controls: the joystick's dead zone and snapping, every button wiring the
// game relies on, presses that last exactly one frame, and several fingers at once.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "../ui/ui_fixture.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"

using eng::Button;
using eng::Input;
using eng::Joystick;
using eng::PointerEvent;
using eng::Vec2;

namespace {

// Stands for the pulse components a button enables (ButtonBoi and the like).
class Pulse : public eng::Component {
  ENG_COMPONENT(Pulse)
 public:
  int enables = 0;
  void on_enable() override { ++enables; }
};

// Stands for a display panel whose buttons call its operations.
class Panel : public eng::Component {
  ENG_COMPONENT(Panel)
 public:
  int change = 0;
  void ScreenUp() { ++change; }
};
ENG_REGISTER_COMPONENT(Panel);
const bool panel_actions = eng::ButtonActions::add<Panel>("ScreenUp", &Panel::ScreenUp);

// Records in every frame tick what the game would poll, so a test sees the state that
// components see in step 3.
class Watcher : public eng::Component {
  ENG_COMPONENT(Watcher)
 public:
  eng::Ref<eng::GameObject> marker;
  eng::Ref<Button> button;
  std::vector<std::string> seen;
  void update() override {
    std::string s = marker && marker->active_self() ? "on" : "off";
    if (button && button->pressed()) s += "+down";
    seen.push_back(s);
  }
};

using Seen = std::vector<std::string>;

TEST(JoystickRule, DeadZoneThenSnappingPerAxis) {
  struct Case {
    Vec2 raw;
    float dead;
    bool sx, sy;
    Vec2 out;
  };
  const float d30 = 0.5f;  // a deflection of length 1 at 30 degrees: (0.866, 0.5)
  const float c30 = std::sqrt(3.f) / 2;
  const Case cases[] = {
      {{0.05f, 0.05f}, 0.1f, false, false, {0, 0}},  // inside the dead zone
      {{0.1f, 0}, 0.1f, false, false, {0.1f, 0}},    // on its edge: counts
      {{0.3f, -0.4f}, 0.1f, false, false, {0.3f, -0.4f}},
      {{c30, d30}, 0.1f, true, true, {1, 1}},  // 30 degrees: both axes
      {{c30, d30}, 0.1f, true, false, {1, d30}},
      {{0.5f, 0.1f}, 0.1f, true, true, {1, 0}},     // 11 degrees: horizontal only
      {{-0.1f, -0.6f}, 0.1f, true, true, {0, -1}},  // 81 degrees: vertical only
      {{std::cos(22.5f * eng::kDeg2Rad), std::sin(22.5f * eng::kDeg2Rad)}, 0, true, true, {1, 1}},
      {{0.2f, 0.2f}, 0.5f, true, true, {0, 0}},  // snapping never beats the dead zone
      {{0, 0}, 0, true, true, {0, 0}},
      {{NAN, 0.5f}, 0.1f, true, true, {0, 0}},
  };
  for (const Case& c : cases) {
    Vec2 got = Joystick::apply_rule(c.raw, c.dead, c.sx, c.sy);
    EXPECT_NEAR(got.x, c.out.x, 1e-5) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(got.y, c.out.y, 1e-5) << c.raw.x << "," << c.raw.y;
  }
}

struct Controls : test_support::UiScene {
  eng::Canvas* hud = nullptr;
  Input* input = nullptr;
  void SetUp() override {
    hud = canvas(0.5f);
    input = &Input::of(e);
  }
  // A joystick 220 x 220 in the bottom-left corner, 40 canvas units in.
  Joystick* stick(const char* name) {
    auto* rt = element(&hud->game_object(), {0, 0}, {0, 0}, {0, 0}, {40, 40}, {220, 220}, name);
    auto* j = rt->game_object().add_component<Joystick>();
    j->controlName = name;
    return j;
  }
  Button* button(const char* name, Vec2 anchor = {1, 0}, Vec2 pos = {-40, 40}) {
    auto* rt = element(&hud->game_object(), anchor, anchor, anchor, pos, {160, 160}, name);
    auto* b = rt->game_object().add_component<Button>();
    b->controlName = name;
    return b;
  }
  void finger(int id, PointerEvent::Phase ph, Vec2 window) {
    input->feed_pointer({id, ph, window.x, window.y});
  }
};

TEST_F(Controls, JoystickFromTheScriptHoldsUntilReleaseAndPressLastsOneFrame) {
  Joystick* j = stick("move");
  j->snapX = j->snapY = true;
  ASSERT_EQ(input->find_control("move"), j);
  j->script_hold(0.9f, 0.2f);
  EXPECT_FALSE(j->deflected());  // taken at the next frame's input step
  frame();
  EXPECT_EQ(j->Horizontal(), 1);
  EXPECT_EQ(j->Vertical(), 0);
  frame();
  EXPECT_TRUE(j->deflected());
  j->script_hold(3, 4);  // kept within the unit circle
  frame();
  EXPECT_NEAR(j->raw().x, 0.6f, 1e-6);
  EXPECT_NEAR(j->raw().y, 0.8f, 1e-6);
  j->script_release();
  frame();
  EXPECT_FALSE(j->deflected());
  j->script_press();
  frame();
  EXPECT_EQ(j->Vertical(), 1);
  frame();
  EXPECT_FALSE(j->deflected());
}

TEST_F(Controls, HoldActiveFollowsTheButtonAndAPressLastsExactlyOneFrame) {
  auto* lgo = object("LGo");
  lgo->set_active(false);
  Button* left = button("turn-left");
  left->holdActive = lgo;
  auto* w = object("Watcher")->add_component<Watcher>();
  w->marker = lgo;
  w->button = left;

  left->script_press();
  frame();
  frame();
  frame();
  left->script_hold(0, 1);
  frame();
  frame();
  left->script_release();
  frame();
  // Seen by the game in each frame tick: one frame for the press, both held frames.
  EXPECT_EQ(w->seen, (Seen{"on+down", "off", "off", "on+down", "on", "off"}));
}

TEST_F(Controls, ToggleWiringSwitchesItsObjectEachPressAndNotWhileHeld) {
  auto* panel = object("GoalsGo");
  panel->set_active(false);
  Button* b = button("goals");
  b->toggleOnPress = panel;
  b->script_press();
  frame();
  EXPECT_TRUE(panel->active_self());
  b->script_hold(0, 1);
  frame();
  frame();
  EXPECT_TRUE(panel->active_self()) << "a held press toggles once";
  b->script_release();
  frame();
  b->script_press();
  frame();
  EXPECT_FALSE(panel->active_self());
}

TEST_F(Controls, PressWiringsActivateDeactivateEnableCallAndHide) {
  auto* marker = object("snoop");
  marker->set_active(false);
  auto* panel_open = object("snoop3");
  auto* pulse = object("BiteButton")->add_component<Pulse>();
  pulse->set_enabled(false);
  pulse->enables = 0;
  auto* display = object("Display")->add_component<Panel>();

  Button* b = button("start");
  b->activateOnPress = marker;
  b->deactivateOnPress = panel_open;
  b->enableOnPress = pulse;
  b->callTarget = display;
  b->callName = "ScreenUp";
  int code_calls = 0;
  b->on_press.push_back([&] { ++code_calls; });
  b->script_press();
  frame();
  EXPECT_TRUE(marker->active_self());
  EXPECT_FALSE(panel_open->active_self());
  EXPECT_TRUE(pulse->enabled());
  EXPECT_EQ(pulse->enables, 1);
  EXPECT_EQ(display->change, 1);
  EXPECT_EQ(code_calls, 1);
  // Holding on fires nothing more; only a new press does.
  b->script_hold(0, 1);
  frame();
  frame();
  EXPECT_EQ(display->change, 1);
  b->script_release();
  frame();
  pulse->set_enabled(false);
  b->script_press();
  frame();
  EXPECT_EQ(display->change, 2);
  EXPECT_EQ(pulse->enables, 2);

  // An arrow button hides itself when pressed; hidden, it takes no presses, but the
  // script can still name it.
  Button* up = button("arrow-up", {0.5f, 0.5f}, {0, 0});
  up->hideOnPress = true;
  up->script_press();
  frame();
  EXPECT_FALSE(up->game_object().active_self());
  EXPECT_FALSE(up->held());
  ASSERT_EQ(input->find_control("arrow-up"), up);
  EXPECT_EQ(input->control_names(), (std::vector<std::string>{"arrow-up", "start"}));
  up->script_press();
  frame();
  up->game_object().set_active(true);  // shown again by the next prompt
  frame();
  EXPECT_TRUE(up->game_object().active_self());  // the press made while hidden was dropped
}

TEST_F(Controls, AnOperationTheTargetLacksIsALoadError) {
  std::string err;
  try {
    e.load_scene_json("panel", eng::Json::parse(R"({"objects": [
      {"name": "Display", "components": [{"type": "Panel"}]},
      {"name": "Up", "components": [
        {"type": "Button", "controlName": "up", "callTarget": "/Display:Panel",
         "callName": "ScreenSideways"}]}]})"));
  } catch (const eng::SceneError& ex) {
    err = ex.what();
  }
  EXPECT_NE(err.find("ScreenSideways"), std::string::npos) << err;
  EXPECT_NE(err.find("/Up"), std::string::npos) << err;
}

TEST_F(Controls, TwoFingersHoldAJoystickAndATurnButtonTogether) {
  Joystick* move = stick("move");
  auto* rgo = object("RGo");
  rgo->set_active(false);
  Button* right = button("turn-right");
  right->holdActive = rgo;
  // 1280 x 720 at the reference size: the stick spans 40..260 both ways (centre 150,150
  // in screen points, y up), the button spans 1080..1240 by 40..200.
  finger(1, PointerEvent::Phase::Down, {150 + 55, 720 - 150});
  finger(2, PointerEvent::Phase::Down, {1160, 720 - 120});
  frame();
  EXPECT_NEAR(move->Horizontal(), 0.5f, 1e-4);
  EXPECT_NEAR(move->Vertical(), 0, 1e-4);
  EXPECT_TRUE(right->held());
  EXPECT_TRUE(rgo->active_self());
  // The stick keeps its finger when the finger slides off it; the deflection is capped.
  finger(1, PointerEvent::Phase::Move, {150, 720 - 150 - 500});
  frame();
  EXPECT_NEAR(move->Vertical(), 1, 1e-4);
  EXPECT_TRUE(right->held());
  finger(2, PointerEvent::Phase::Up, {1160, 720 - 120});
  frame();
  EXPECT_FALSE(right->held());
  EXPECT_FALSE(rgo->active_self());
  EXPECT_TRUE(move->deflected());
  finger(1, PointerEvent::Phase::Cancel, {0, 0});
  frame();
  EXPECT_FALSE(move->deflected());
  EXPECT_TRUE(input->fingers().empty());
}

TEST_F(Controls, FingersFindTheTopmostShownControlAndQuickTapsCount) {
  auto* low = button("low", {0.5f, 0.5f}, {0, 0});
  auto* high = button("high", {0.5f, 0.5f}, {30, 0});  // later on the canvas: on top
  const Vec2 overlap{640 + 20, 360};                   // window pixels
  finger(1, PointerEvent::Phase::Down, overlap);
  finger(1, PointerEvent::Phase::Up, overlap);  // down and up before the frame: a tap
  frame();
  EXPECT_TRUE(high->pressed());
  EXPECT_FALSE(low->held());
  frame();
  EXPECT_FALSE(high->held());
  // A hidden control takes no finger; the one below it does.
  high->game_object().set_active(false);
  finger(2, PointerEvent::Phase::Down, overlap);
  frame();
  EXPECT_TRUE(low->held());
  // Off every control: a finger that holds nothing.
  finger(3, PointerEvent::Phase::Down, {5, 5});
  frame();
  ASSERT_EQ(input->fingers().size(), 2u);
  EXPECT_EQ(input->fingers()[1].control, nullptr);
  // Hiding a held control lets go of it and of what it kept active.
  auto* kept = object("kept");
  low->holdActive = kept;
  frame();
  low->game_object().set_active(false);
  EXPECT_FALSE(kept->active_self());
  EXPECT_FALSE(low->held());
}

}  // namespace
