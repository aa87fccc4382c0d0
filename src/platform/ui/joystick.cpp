/*
 * Turns finger positions and script commands into a stick deflection. Script calls only record
 * state; frame_input() later picks one source, a hold before a press, and passes it to set_raw(),
 * which updates the raw value, the ruled output and the knob together.
 */
#include "platform/ui/joystick.h"

#include <cmath>

#include "platform/ui/element.h"
#include "platform/ui/rect_transform.h"

namespace eng {

ENG_REGISTER_COMPONENT(Joystick);

namespace {

Vec2 within_unit_circle(Vec2 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
  float l = v.length();
  return l > 1 ? v / l : v;
}

float sign(float v) { return v > 0 ? 1.f : v < 0 ? -1.f : 0.f; }

}  // namespace

Vec2 Joystick::apply_rule(Vec2 raw, float dead_zone, bool snap_x, bool snap_y) {
  float m = raw.length();
  // The negated test also catches NaN, and a zero deflection when the dead zone is 0.
  if (!(m > 0) || m < dead_zone) return {};
  Vec2 out = raw;
  // Angle from the x axis folded into the first quadrant, 0..90 degrees.
  float a = std::atan2(std::fabs(raw.y), std::fabs(raw.x)) * kRad2Deg;
  // For raw (0.6, 0.5) the angle is about 40 degrees, so snapping both axes gives (1, 1), which is
  // longer than the unit circle; for (0.9, 0.2) it is about 13 and gives (1, 0).
  if (snap_x) out.x = a > 67.5f ? 0.f : sign(raw.x);
  if (snap_y) out.y = a < 22.5f ? 0.f : sign(raw.y);
  return out;
}

void Joystick::validate(std::vector<std::string>& problems) const {
  if (!(deadZone >= 0 && deadZone < 1)) problems.push_back("Joystick.deadZone must be in 0..1");
  if (!(handleRange > 0)) problems.push_back("Joystick.handleRange must be above 0");
}

void Joystick::on_enable() {
  Input::of(engine()).register_control(this);
  registered_ = true;
}

void Joystick::on_disable() {
  if (registered_) Input::of(engine()).unregister_control(this);
  registered_ = false;
  // frame_input() does nothing while input is not accepted, so the deflection and knob are centred
  // here.
  reset();
}

void Joystick::reset() {
  pulse_pending_ = hold_ = touched_ = false;
  set_raw({});
}

bool Joystick::accepts_input() const { return is_active_and_enabled(); }

void Joystick::script_press() {
  if (accepts_input()) pulse_pending_ = true;
}

void Joystick::script_hold(float x, float y) {
  if (!accepts_input()) return;
  hold_ = touched_ = true;
  held_value_ = within_unit_circle({x, y});
}

void Joystick::script_release() { hold_ = false; }

void Joystick::frame_input() {
  if (!accepts_input()) return;
  Vec2 r;
  if (hold_ || touched_)  // a hold that ended before this step still shows for one frame
    r = held_value_;
  else if (pulse_pending_)
    r = {0, 1};
  // hold_ is left set, so a hold repeats every frame until released, while a press is used up even
  // when a hold hid it.
  pulse_pending_ = touched_ = false;
  set_raw(r);
}

void Joystick::set_raw(Vec2 r) {
  raw_ = r;
  out_ = apply_rule(r, deadZone, snapX, snapY);
  // The knob follows the raw deflection, so it moves smoothly even inside the dead zone or with
  // snapping on.
  if (RectTransform* h = handle.get()) h->anchoredPosition = r * radius();
}

float Joystick::radius() const {
  Rect r = element_local_rect(game_object());
  float range = handleRange > 0 ? handleRange : 1.f;
  return range * 0.5f * std::min(std::fabs(r.width), std::fabs(r.height));
}

bool Joystick::pointer_hit(Vec2 screen, int64_t& order) {
  if (!accepts_input() || !element_contains(game_object(), screen)) return false;
  order = element_draw_position(game_object());
  return true;
}

Vec2 Joystick::pointer_value(Vec2 screen) {
  Vec2 local;
  if (!screen_point_to_local_point(game_object(), screen, local)) return {};
  Rect r = element_local_rect(game_object());
  float rad = radius();
  if (!(rad > 0)) return {};
  // With a 100 x 100 rectangle and handleRange 1 the radius is 50: a finger 25 units right of
  // centre gives (0.5, 0), and one 80 units right is cut to (1, 0).
  return within_unit_circle((local - r.center()) / rad);
}

}  // namespace eng
