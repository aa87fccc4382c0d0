// What every front end does with keys, buttons and sticks: they hold the scene's named
// on-screen controls through press/hold/release as a finger does, and the engine's keys.
// A control held from two sources (a key and the stick) is let go only when both have
// let go. Nothing here knows a device: the SDL window and the browser page each map their
// own key and button codes onto these calls (docs/controls.md has the table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace app {

class Bindings {
 public:
  explicit Bindings(eng::Engine& e) : engine_(e) {}

  // `source` names who holds (a key, a pad's button); `x`, `y` is what a joystick is
  // held at.
  void hold(const std::string& source, const std::string& control, float x, float y);
  void release(const std::string& source, const std::string& control);
  bool holds(const std::string& source, const std::string& control) const;
  // Every control held by a source whose name starts with `prefix` lets go (a
  // controller was unplugged).
  void release_sources(const std::string& prefix);
  // A rebindable action went down or up: "scent" toggles the scent view, "pause" is the
  // Escape key, and any other action is the name of the control it holds.
  void act(const std::string& source, const std::string& action, bool down);
  // A key or button no preference changes, as the engine key it is; the arrow keys also
  // hold the on-screen arrows, so they answer the capture's prompts.
  void fixed_key(const std::string& source, eng::Key k, bool down);
  // An engine key. A key that goes down and up between two frames becomes a tap, so a
  // quick press is never lost.
  void key(eng::Key k, bool down);
  // The scent view: "scent-on" and "scent-off" in turn.
  void toggle_scent();
  void axis_hold(const std::string& source, const std::string& control, bool on);
  // A stick or trigger with hysteresis: past kOn holds, below kOff lets go, between
  // keeps what it was, so a stick resting near the threshold does not chatter.
  void band(const std::string& source, const std::string& control, float amount);

  // Every control and key held lets go.
  void release_held();
  // A finger came down: the next frames watch the on-screen scent buttons.
  void watch_scent_buttons() { pointer_frames_ = 2; }
  // After each frame: an on-screen scent button pressed by a finger moves the toggle
  // along, so the next toggle does what the player expects.
  void after_frame();
  // Sources holding controls, and keys down (for tests).
  size_t held_count() const;

  static constexpr float kOn = 0.45f, kOff = 0.3f;

 protected:
  eng::Engine& engine_;
  std::map<std::string, std::set<std::string>> holds_;  // control -> sources holding it
  std::set<eng::Key> keys_down_;
  std::map<eng::Key, int64_t> key_frames_;  // the engine frame a key went down in
  bool scent_on_ = false;
  int pointer_frames_ = 0;  // frames left to watch the scent buttons after a finger
};

}  // namespace app
