// Keys going down or up this frame, the named on-screen controls, and the events that
// feed them (window events or the headless input script).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace eng {

enum class Key : int { Escape, Backspace, Up, Down, Left, Right, LCtrl, Count };

std::optional<Key> key_from_name(std::string_view name);  // "escape", "lctrl", ...
const char* key_name(Key k);

// An on-screen control that the input script (and the keyboard bindings of a window)
// can drive by its name in the scene data.
class InputControl {
 public:
  virtual ~InputControl() = default;
  virtual const std::string& control_name() const = 0;
  // Goes down this frame and up the next.
  virtual void script_press() = 0;
  // Held from now on; a joystick takes (x, y) as its deflection, each in -1..1.
  virtual void script_hold(float x, float y) = 0;
  virtual void script_release() = 0;
};

class Input final : public EngineSystem {
 public:
  explicit Input(Engine&) {}
  static Input& of(Engine& e) { return e.system<Input>(); }

  bool key_down(Key k) const { return now_[idx(k)] && !before_[idx(k)]; }
  bool key_up(Key k) const { return !now_[idx(k)] && before_[idx(k)]; }
  bool key_held(Key k) const { return now_[idx(k)]; }

  // Takes effect at the next frame's input step.
  void feed_key(Key k, bool down) { queued_.push_back({k, down, false}); }
  // Down in the next frame, up in the one after.
  void tap_key(Key k);

  void register_control(InputControl* c);
  void unregister_control(InputControl* c);
  // The live control of that name registered last, or nullptr.
  InputControl* find_control(std::string_view name) const;
  std::vector<std::string> control_names() const;

  void on_input(Engine&) override;

 private:
  static int idx(Key k) { return static_cast<int>(k); }
  struct Ev {
    Key k;
    bool down;
    bool tap;
  };
  bool now_[static_cast<int>(Key::Count)] = {};
  bool before_[static_cast<int>(Key::Count)] = {};
  std::vector<Ev> queued_;
  std::vector<Key> release_next_;
  std::vector<InputControl*> controls_;
};

// The headless input script: one event a line, "TIME VERB ARGS", TIME in run seconds.
struct ScriptEvent {
  double time;
  std::string verb;  // press, hold, release, key, set, dump
  std::vector<std::string> args;
  int line;
};

// Parses a script; on a fault returns false with err naming the line.
bool parse_input_script(const std::string& text, std::vector<ScriptEvent>& out, std::string& err);

}  // namespace eng
