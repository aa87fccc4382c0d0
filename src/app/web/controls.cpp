#include "app/web/controls.h"

#include <utility>

namespace app::web {

namespace {

// The desktop's default bindings, by KeyboardEvent.code: the rebindable actions, then the
// keys no preference changes.
const std::pair<const char*, const char*> kActions[] = {
    {"KeyW", "move"},      {"KeyA", "turn-left"},      {"KeyD", "turn-right"},
    {"Space", "bite"},     {"ShiftLeft", "sprint"},    {"KeyE", "interact"},
    {"Tab", "scent"},      {"Escape", "pause"},
};
const std::pair<const char*, eng::Key> kKeys[] = {
    {"ArrowUp", eng::Key::Up},       {"ArrowDown", eng::Key::Down},
    {"ArrowLeft", eng::Key::Left},   {"ArrowRight", eng::Key::Right},
    {"Backspace", eng::Key::Backspace}, {"ControlLeft", eng::Key::LCtrl},
};

// Buttons of the browser's standard gamepad mapping: A bites, X interacts, Y the scent
// view, Start pauses; the D-pad is the arrows and B is Backspace.
const std::pair<int, const char*> kPadActions[] = {
    {0, "bite"}, {2, "interact"}, {3, "scent"}, {9, "pause"}};
const std::pair<int, eng::Key> kPadKeys[] = {
    {12, eng::Key::Up},   {13, eng::Key::Down}, {14, eng::Key::Left},
    {15, eng::Key::Right}, {1, eng::Key::Backspace},
};

}  // namespace

bool Controls::key(const std::string& code, bool down) {
  const std::string source = "key:" + code;
  bool ours = false;
  for (auto& [c, action] : kActions) {
    if (code != c) continue;
    act(source, action, down);
    ours = true;
  }
  for (auto& [c, k] : kKeys) {
    if (code != c) continue;
    fixed_key(source, k, down);
    ours = true;
  }
  return ours;
}

void Controls::pad(uint32_t buttons, float stick_x, float stick_y, float trigger) {
  const uint32_t changed = buttons ^ pad_buttons_;
  pad_buttons_ = buttons;
  auto changed_at = [changed](int button) { return (changed >> button) & 1u; };
  auto down_at = [buttons](int button) { return ((buttons >> button) & 1u) != 0; };
  auto source = [](int button) { return "pad:" + std::to_string(button); };
  for (const auto& b : kPadActions)
    if (changed_at(b.first)) act(source(b.first), b.second, down_at(b.first));
  for (const auto& b : kPadKeys)
    if (changed_at(b.first)) fixed_key(source(b.first), b.second, down_at(b.first));
  // The stick's y is down-positive in the browser, as on SDL.
  band("pad:left", "turn-left", -stick_x);
  band("pad:right", "turn-right", stick_x);
  band("pad:forward", "move", -stick_y);
  band("pad:trigger", "sprint", trigger);
}

void Controls::pointer(int id, eng::PointerEvent::Phase phase, float x, float y) {
  using Phase = eng::PointerEvent::Phase;
  if (phase == Phase::Down) {
    pointers_.insert(id);
    watch_scent_buttons();
  } else if (!pointers_.count(id)) {
    return;  // a move of the mouse with no button down, or a finger we never saw land
  } else if (phase == Phase::Up || phase == Phase::Cancel) {
    pointers_.erase(id);
  }
  eng::Input::of(engine_).feed_pointer({id, phase, x, y});
}

void Controls::release_all() {
  eng::Input& in = eng::Input::of(engine_);
  release_held();
  for (int id : pointers_) in.feed_pointer({id, eng::PointerEvent::Phase::Cancel, 0, 0});
  pointers_.clear();
  pad_buttons_ = 0;
}

}  // namespace app::web
