#include "app/web/controls.h"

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
    if (b.has_key) Bindings::key(b.key, down);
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
    if (b.has_key) Bindings::key(b.key, down);
  }
  if ((changed & (1u << kPadScent)) && (buttons & (1u << kPadScent))) toggle_scent();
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
