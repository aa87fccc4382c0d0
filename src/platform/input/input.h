// Keys going down or up this frame, the named on-screen controls, and the events that
// feed them (window events or the headless input script).
//
// Every source drives a control through press / hold / release only: the input script,
// the keyboard bindings of a window, and fingers on the screen (the pointer feed below
// hit-tests the controls and turns each finger into hold and release calls). A control
// takes what it was given at step 1 of the next frame (frame_input), so every component
// sees the same state for the whole frame.
#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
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

  // ---- the rest has defaults, for controls that only the script drives

  // Step 1 of every frame while registered, after the events of the frame were handed
  // out: the control takes its new state here.
  virtual void frame_input() {}
  // Whether a screen point (bottom-left origin) falls on the control, and if so its
  // place in the drawing order (higher is on top; the topmost control takes the finger).
  virtual bool pointer_hit(Vec2 screen, int64_t& order) { return (void)screen, (void)order, false; }
  // The (x, y) a finger at this screen point holds the control with.
  virtual Vec2 pointer_value(Vec2 screen) { return (void)screen, Vec2{0, 1}; }
  // Whether the control takes presses now (a hidden control does not).
  virtual bool accepts_input() const { return true; }
};

// Hears every input event the game takes, whichever source gave it (a recorder of
// replays). `frame` is the frame whose input step the event takes effect in.
class InputListener {
 public:
  enum class Act { Press, Hold, Release, KeyDown, KeyUp, KeyTap };
  virtual ~InputListener() = default;
  virtual void heard_control(int64_t frame, const std::string& control, Act act, Vec2 value) = 0;
  virtual void heard_key(int64_t frame, Key k, Act act) = 0;
};

class Input final : public EngineSystem {
 public:
  explicit Input(Engine& e) : engine_(e) {}
  static Input& of(Engine& e) { return e.system<Input>(); }

  bool key_down(Key k) const { return now_[idx(k)] && !before_[idx(k)]; }
  bool key_up(Key k) const { return !now_[idx(k)] && before_[idx(k)]; }
  bool key_held(Key k) const { return now_[idx(k)]; }

  // Takes effect at the next frame's input step.
  void feed_key(Key k, bool down);
  // Down in the next frame, up in the one after.
  void tap_key(Key k);

  // Takes effect at the next frame's input step. Fingers go to the topmost control they
  // land on and stay with it until they lift, wherever they move meanwhile.
  void feed_pointer(const PointerEvent& ev) { pointer_queue_.push_back(ev); }
  // Fingers down now, in screen points (bottom-left origin), by id.
  struct Finger {
    int id;
    Vec2 screen;
    InputControl* control;  // the control it holds, or nullptr
  };
  const std::vector<Finger>& fingers() const { return fingers_; }

  // Every source drives a control through these three, so a listener hears them all.
  void press(InputControl& c);
  void hold(InputControl& c, float x, float y);
  void release(InputControl& c);
  // One listener at a time (nullptr: none); it must outlive its registration.
  void set_listener(InputListener* l) { listener_ = l; }

  // Controls register while they take input (enabled on an active object).
  void register_control(InputControl* c);
  void unregister_control(InputControl* c);
  // The live registered control of that name registered last; failing that, a control
  // component of that name in the scene that does not take input now (a hidden button:
  // pressing it does nothing). nullptr when the scene has none of that name.
  InputControl* find_control(std::string_view name) const;
  // The names of both kinds, sorted, once each.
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
  struct Registered {
    InputControl* control;
    RefBase life;            // the component behind it, when it is one
    bool component = false;  // so a destroyed one is skipped
  };
  void route_pointers();
  bool live(const Registered& r) const;
  InputControl* control_at(Vec2 screen);
  void release_finger(size_t i);

  int64_t effect_frame() const;
  void tell(const InputControl& c, InputListener::Act act, Vec2 v);

  Engine& engine_;
  InputListener* listener_ = nullptr;
  bool in_input_step_ = false;
  std::vector<Registered> controls_;
  std::vector<PointerEvent> pointer_queue_;
  std::vector<Finger> fingers_;
};

// The headless input script: one event a line, "TIME VERB ARGS", TIME in run seconds.
struct ScriptEvent {
  double time;
  std::string verb;  // press, hold, release, key, keydown, keyup, set, dump, seed, dt, scene,
                     // screen
  std::vector<std::string> args;
  int line;
};

// What a script may hold: its size bounds the memory a run spends on it (a recording of a
// long run of play stays well below it), and a time past the longest run a command line
// can ask for (--seconds) could never fire.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
constexpr double kMaxScriptTime = 1e7;

// Parses a script; on a fault returns false with err naming the line.
bool parse_input_script(const std::string& text, std::vector<ScriptEvent>& out, std::string& err);

}  // namespace eng
