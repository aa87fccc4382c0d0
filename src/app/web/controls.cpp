#include "app/web/controls.h"

#include "platform/ui/button.h"

namespace app::web {

namespace {

struct KeyBinding {
  const char* code;
  const char* control;  // or nullptr
  bool has_key;
  eng::Key key;
};

const KeyBinding kKeys[] = {
    {"KeyA", "turn-left", false, eng::Key::Escape},
    {"KeyD", "turn-right", false, eng::Key::Escape},
    {"KeyW", "move", false, eng::Key::Escape},
    {"ShiftLeft", "sprint", false, eng::Key::Escape},
    {"Space", "bite", false, eng::Key::Escape},
    {"KeyE", "interact", false, eng::Key::Escape},
    {"ArrowUp", "arrow-up", true, eng::Key::Up},
    {"ArrowDown", "arrow-down", true, eng::Key::Down},
    {"ArrowLeft", "arrow-left", true, eng::Key::Left},
    {"ArrowRight", "arrow-right", true, eng::Key::Right},
    {"Escape", nullptr, true, eng::Key::Escape},
    {"Backspace", nullptr, true, eng::Key::Backspace},
    {"ControlLeft", nullptr, true, eng::Key::LCtrl},
};

// Buttons of the browser's standard gamepad mapping.
struct PadBinding {
  int button;
  const char* control;
  bool has_key;
  eng::Key key;
};

const PadBinding kPad[] = {
    {0, "bite", false, eng::Key::Escape},       // A
    {2, "interact", false, eng::Key::Escape},   // X
    {12, "arrow-up", true, eng::Key::Up},       // D-pad
    {13, "arrow-down", true, eng::Key::Down},
    {14, "arrow-left", true, eng::Key::Left},
    {15, "arrow-right", true, eng::Key::Right},
    {9, nullptr, true, eng::Key::Escape},       // Start
    {1, nullptr, true, eng::Key::Backspace},    // B
};
constexpr int kPadScent = 3;  // Y

}  // namespace

void Controls::hold(const std::string& source, const std::string& control, float x, float y) {
  holds_[control].insert(source);
  if (eng::InputControl* c = eng::Input::of(engine_).find_control(control)) c->script_hold(x, y);
}

void Controls::release(const std::string& source, const std::string& control) {
  auto it = holds_.find(control);
  if (it == holds_.end() || !it->second.erase(source)) return;
  if (!it->second.empty()) return;
  holds_.erase(it);
  if (eng::InputControl* c = eng::Input::of(engine_).find_control(control)) c->script_release();
}

void Controls::engine_key(eng::Key k, bool down) {
  eng::Input& in = eng::Input::of(engine_);
  if (down) {
    if (keys_down_.insert(k).second) {
      in.feed_key(k, true);
      key_frames_[k] = engine_.frame();
    }
    return;
  }
  if (!keys_down_.erase(k)) return;
  // Down and up before a frame has seen it: a tap, so a quick press is never lost.
  if (key_frames_[k] == engine_.frame())
    in.tap_key(k);
  else
    in.feed_key(k, false);
}

void Controls::toggle_scent() {
  const char* name = scent_on_ ? "scent-off" : "scent-on";
  if (eng::InputControl* c = eng::Input::of(engine_).find_control(name)) c->script_press();
  scent_on_ = !scent_on_;
}

void Controls::axis_hold(const std::string& source, const std::string& control, bool on) {
  auto it = holds_.find(control);
  const bool held = it != holds_.end() && it->second.count(source);
  if (on && !held) hold(source, control, 0, 1);
  if (!on && held) release(source, control);
}

bool Controls::key(const std::string& code, bool down) {
  if (code == "Tab") {
    if (down) toggle_scent();
    return true;
  }
  for (const KeyBinding& b : kKeys) {
    if (code != b.code) continue;
    if (b.control) {
      if (down)
        hold("key:" + code, b.control, 0, 1);
      else
        release("key:" + code, b.control);
    }
    if (b.has_key) engine_key(b.key, down);
    return true;
  }
  return false;
}

void Controls::pad(uint32_t buttons, float stick_x, float stick_y, float trigger) {
  const uint32_t changed = buttons ^ pad_buttons_;
  pad_buttons_ = buttons;
  for (const PadBinding& b : kPad) {
    if (!(changed & (1u << b.button))) continue;
    const bool down = buttons & (1u << b.button);
    const std::string source = "pad:" + std::to_string(b.button);
    if (b.control) {
      if (down)
        hold(source, b.control, 0, 1);
      else
        release(source, b.control);
    }
    if (b.has_key) engine_key(b.key, down);
  }
  if ((changed & (1u << kPadScent)) && (buttons & (1u << kPadScent))) toggle_scent();
  // The stick's y is down-positive in the browser, as on SDL.
  auto past = [&](const std::string& control, float v) {
    auto it = holds_.find(control);
    const bool held = it != holds_.end() && it->second.count("pad:axis");
    return held ? v > kOff : v > kOn;
  };
  axis_hold("pad:axis", "turn-left", past("turn-left", -stick_x));
  axis_hold("pad:axis", "turn-right", past("turn-right", stick_x));
  axis_hold("pad:axis", "move", past("move", -stick_y));
  axis_hold("pad:axis", "sprint", past("sprint", trigger));
}

void Controls::pointer(int id, eng::PointerEvent::Phase phase, float x, float y) {
  using Phase = eng::PointerEvent::Phase;
  if (phase == Phase::Down) {
    pointers_.insert(id);
    pointer_frames_ = 2;
  } else if (!pointers_.count(id)) {
    return;  // a move of the mouse with no button down, or a finger we never saw land
  } else if (phase == Phase::Up || phase == Phase::Cancel) {
    pointers_.erase(id);
  }
  eng::Input::of(engine_).feed_pointer({id, phase, x, y});
}

void Controls::release_all() {
  eng::Input& in = eng::Input::of(engine_);
  auto holds = std::move(holds_);
  holds_.clear();
  for (auto& [control, sources] : holds)
    if (eng::InputControl* c = in.find_control(control)) c->script_release();
  for (eng::Key k : keys_down_) in.feed_key(k, false);
  keys_down_.clear();
  for (int id : pointers_) in.feed_pointer({id, eng::PointerEvent::Phase::Cancel, 0, 0});
  pointers_.clear();
  pad_buttons_ = 0;
}

void Controls::after_frame() {
  if (pointer_frames_ <= 0) return;
  --pointer_frames_;
  eng::Input& in = eng::Input::of(engine_);
  for (const char* name : {"scent-on", "scent-off"})
    if (auto* b = dynamic_cast<eng::Button*>(in.find_control(name)); b && b->pressed())
      scent_on_ = std::string(name) == "scent-on";
}

}  // namespace app::web
