// An on-screen button. It never runs game code itself; its press is wired in the scene
// data to what the game polls:
//   holdActive       a scene object kept active exactly while the button is held
//                    (the turn buttons' LGo / RGo)
//   activateOnPress  a scene object activated when it goes down (markers)
//   deactivateOnPress a scene object deactivated when it goes down (closing a panel)
//   toggleOnPress    a scene object switched on or off, each press the other way (a
//                    panel that one control shows and hides)
//   enableOnPress    any component, enabled when it goes down (the pulse components)
//   hideOnPress      its own object is deactivated when it goes down (arrow buttons)
//   callTarget/callName  a named operation of a component, for the few panels whose
//                    buttons call code (see ButtonActions below)
// Code may also add its own callbacks to on_press.
//
// It is driven by its controlName through eng::Input: a press holds it for exactly one
// frame, hold keeps it down until release, a finger on its rectangle holds it until the
// finger lifts. Presses reach it only while it is enabled on an active object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace eng {

class Button : public Component, public InputControl {
  ENG_COMPONENT(Button)
 public:
  std::string controlName;
  Ref<GameObject> holdActive;
  Ref<GameObject> activateOnPress;
  Ref<GameObject> deactivateOnPress;
  Ref<GameObject> toggleOnPress;
  Ref<Component> enableOnPress;
  bool hideOnPress = false;
  Ref<Component> callTarget;
  std::string callName;

  template <class V>
  void fields(V& v) {
    v("controlName", controlName);
    v("holdActive", holdActive);
    v("activateOnPress", activateOnPress);
    v("deactivateOnPress", deactivateOnPress);
    v("toggleOnPress", toggleOnPress);
    v("enableOnPress", enableOnPress);
    v("hideOnPress", hideOnPress);
    v("callTarget", callTarget);
    v("callName", callName);
  }

  std::vector<std::function<void()>> on_press;

  // Down this frame (the frame of the press only), and down now.
  bool pressed() const { return went_down_; }
  bool held() const { return held_; }

  void on_enable() override;
  void on_disable() override;
  void validate(std::vector<std::string>& problems) const override;

  // InputControl
  const std::string& control_name() const override { return controlName; }
  void script_press() override;
  void script_hold(float x, float y) override;
  void script_release() override;
  void frame_input() override;
  bool pointer_hit(Vec2 screen, int64_t& order) override;
  bool accepts_input() const override;

 private:
  void fire();
  void reset();
  bool pulse_pending_ = false;  // a press waiting for the next input step
  bool pulse_ = false;          // a press holding the button in this frame
  bool hold_ = false;           // hold .. release
  bool touched_ = false;        // a hold began since the last input step
  bool held_ = false;
  bool went_down_ = false;
  bool registered_ = false;
};

// Named operations that buttons may call, registered once per component type in its .cpp
// file next to ENG_REGISTER_COMPONENT:
//   static const bool reg = eng::ButtonActions::add<TestC>("ScreenUp", &TestC::ScreenUp);
// A scene that names an operation its target's type does not have fails to load.
class ButtonActions {
 public:
  using Action = std::function<void(Component&)>;
  static bool add(std::string type_name, std::string action, Action a);
  template <class T>
  static bool add(std::string action, void (T::*m)()) {
    return add(T::kTypeName, std::move(action), [m](Component& c) { (static_cast<T&>(c).*m)(); });
  }
  // nullptr when the type has no operation of that name.
  static const Action* find(std::string_view type_name, std::string_view action);
};

}  // namespace eng
