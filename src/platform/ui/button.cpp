/*
 * Turns scripted presses and holds into a per-frame button state, and runs the wired effects when
 * the button goes down. The script_ calls only set flags; frame_input folds them into held_ and
 * went_down_ once per input step and calls fire on the change from up to down. Named operations
 * come from a shared table that ButtonActions fills and that both validate and fire look up.
 */
#include "platform/ui/button.h"

#include <map>

#include "platform/ui/element.h"

namespace eng {

ENG_REGISTER_COMPONENT(Button);

namespace {
// A static inside a function is built on first use, so registrations run by static initialisers in
// other source files find it ready in any order.
std::map<std::pair<std::string, std::string>, ButtonActions::Action, std::less<>>& actions() {
  static std::map<std::pair<std::string, std::string>, ButtonActions::Action, std::less<>> m;
  return m;
}
}  // namespace

bool ButtonActions::add(std::string type_name, std::string action, Action a) {
  // A second registration of the same type and name replaces the first.
  actions()[{std::move(type_name), std::move(action)}] = std::move(a);
  return true;
}

const ButtonActions::Action* ButtonActions::find(std::string_view type_name,
                                                 std::string_view action) {
  auto it = actions().find(std::pair<std::string, std::string>(type_name, action));
  return it == actions().end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- Button

void Button::validate(std::vector<std::string>& problems) const {
  // True when just one of the two is set.
  if (callName.empty() != !callTarget) {
    problems.push_back("Button: callTarget and callName go together (both set or neither)");
  } else if (callTarget && !ButtonActions::find(callTarget->type_name(), callName)) {
    problems.push_back("Button: " + std::string(callTarget->type_name()) +
                       " has no button operation \"" + callName + "\"");
  }
}

void Button::on_enable() {
  Input::of(engine()).register_control(this);
  registered_ = true;
}

void Button::on_disable() {
  if (registered_) Input::of(engine()).unregister_control(this);
  registered_ = false;
  reset();
}

void Button::reset() {
  // Remembered before the flags are cleared, so holdActive is switched off only if this button was
  // holding it.
  bool was = held_;
  pulse_pending_ = pulse_ = hold_ = touched_ = held_ = went_down_ = false;
  if (was && holdActive && holdActive->active_self()) holdActive->set_active(false);
}

bool Button::accepts_input() const { return is_active_and_enabled(); }

void Button::script_press() {
  if (accepts_input()) pulse_pending_ = true;
}

void Button::script_hold(float, float) {
  if (!accepts_input()) return;
  // hold_ lasts until release, while touched_ lasts until the next frame_input.
  hold_ = true;
  touched_ = true;
}

void Button::script_release() { hold_ = false; }

void Button::frame_input() {
  if (!accepts_input()) return;
  bool was = held_;
  // A hold that began and ended between two frames (a quick tap) still counts as a press.
  pulse_ = pulse_pending_ || (touched_ && !hold_);
  // Used up here, so a tap gives one frame with held_ true, and the next frame drops it.
  pulse_pending_ = touched_ = false;
  held_ = hold_ || pulse_;
  went_down_ = held_ && !was;
  // Compared first, so set_active runs only on a change.
  if (holdActive && holdActive->active_self() != held_) holdActive->set_active(held_);
  if (went_down_) fire();
}

void Button::fire() {
  // Hold references: a wiring may destroy or hide what the next one needs.
  Ref<Button> self(this);
  if (enableOnPress) enableOnPress->set_enabled(true);
  if (activateOnPress) activateOnPress->set_active(true);
  if (deactivateOnPress) deactivateOnPress->set_active(false);
  if (toggleOnPress) toggleOnPress->set_active(!toggleOnPress->active_self());
  if (callTarget && !callName.empty()) {
    if (const auto* a = ButtonActions::find(callTarget->type_name(), callName)) (*a)(*callTarget);
  }
  // self is tested before each callback, since the one before may have destroyed the button.
  for (size_t i = 0; self && i < on_press.size(); ++i) on_press[i]();
  if (self && hideOnPress) game_object().set_active(false);
}

bool Button::pointer_hit(Vec2 screen, int64_t& order) {
  if (!accepts_input() || !element_contains(game_object(), screen)) return false;
  order = element_draw_position(game_object());
  return true;
}

}  // namespace eng
