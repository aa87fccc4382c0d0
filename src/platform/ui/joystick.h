// An on-screen joystick. A finger that lands on its rectangle holds it and deflects it by
// its offset from the rectangle's centre, a full deflection at `handleRange` times half
// the rectangle's smaller side; the deflection is kept within the unit circle.
//
// Horizontal() and Vertical() then follow this rule:
//   1. Dead zone: a deflection shorter than deadZone gives 0 on both axes.
//   2. Snapping, per axis (snapX, snapY): a snapped axis is -1, 0 or 1. It is 0 when the
//      deflection points within 22.5 degrees of the other axis, and its sign otherwise;
//      with both axes snapped this picks the nearest of eight directions.
//   3. An axis that is not snapped keeps its value from the unit circle.
// The input script's `hold NAME X Y` gives the deflection (X, Y) directly, under the same
// rule; `press` deflects it straight up for one frame; `release` centres it.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace eng {

class RectTransform;

class Joystick : public Component, public InputControl {
  ENG_COMPONENT(Joystick)
 public:
  std::string controlName;
  float deadZone = 0.1f;
  float handleRange = 1;
  bool snapX = false, snapY = false;
  Ref<RectTransform> handle;  // optional knob, moved with the deflection

  template <class V>
  void fields(V& v) {
    v("controlName", controlName);
    v("deadZone", deadZone);
    v("handleRange", handleRange);
    v("snapX", snapX);
    v("snapY", snapY);
    v("handle", handle);
  }

  float Horizontal() const { return out_.x; }
  float Vertical() const { return out_.y; }
  Vec2 Direction() const { return out_; }
  // Either axis is not 0.
  bool deflected() const { return out_.x != 0 || out_.y != 0; }
  // The deflection before the dead zone and snapping, within the unit circle.
  Vec2 raw() const { return raw_; }

  // The rule above, on a deflection already within the unit circle.
  static Vec2 apply_rule(Vec2 raw, float dead_zone, bool snap_x, bool snap_y);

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
  Vec2 pointer_value(Vec2 screen) override;
  bool accepts_input() const override;

 private:
  void set_raw(Vec2 r);
  void reset();
  float radius() const;  // canvas units of a full deflection
  Vec2 held_value_{};
  bool hold_ = false, touched_ = false;
  bool pulse_pending_ = false;
  Vec2 raw_{}, out_{};
  bool registered_ = false;
};

}  // namespace eng
