/*
 * Keeps count of who holds what: holds_ maps a control's name to the set of sources on it, and
 * release lets the control go only when its last source leaves. Key, stick and button calls come
 * down to hold and release for controls and to key for engine keys; the scent toggle presses a
 * button instead. Controls are looked up by name at the moment of each call, so the bookkeeping
 * goes on even where the scene has no such control.
 */
#include "app/input/bindings.h"

#include <utility>
#include <vector>

#include "platform/ui/button.h"

namespace app {

void Bindings::hold(const std::string& source, const std::string& control, float x, float y) {
  holds_[control].insert(source);
  eng::Input& in = eng::Input::of(engine_);
  if (eng::InputControl* c = in.find_control(control)) in.hold(*c, x, y);
}

void Bindings::release(const std::string& source, const std::string& control) {
  auto it = holds_.find(control);
  // erase returns 0 for a source that was not holding, so a repeated release cannot let go of what
  // another source still holds.
  if (it == holds_.end() || !it->second.erase(source)) return;
  if (!it->second.empty()) return;
  holds_.erase(it);
  eng::Input& in = eng::Input::of(engine_);
  if (eng::InputControl* c = in.find_control(control)) in.release(*c);
}

void Bindings::release_sources(const std::string& prefix) {
  // Collected first, because release erases from holds_ and its sets, which would invalidate the
  // iterators of these loops.
  std::vector<std::pair<std::string, std::string>> drop;
  for (auto& [control, sources] : holds_)
    for (auto& s : sources)
      if (s.rfind(prefix, 0) == 0) drop.emplace_back(s, control);
  for (auto& [s, control] : drop) release(s, control);
}

void Bindings::act(const std::string& source, const std::string& action, bool down) {
  if (action == "scent") {
    if (down) toggle_scent();
  } else if (action == "pause") {
    key(eng::Key::Escape, down);
  } else if (down) {
    hold(source, action, 0, 1);
  } else {
    release(source, action);
  }
}

void Bindings::fixed_key(const std::string& source, eng::Key k, bool down) {
  static constexpr std::pair<eng::Key, const char*> kArrows[] = {
      {eng::Key::Up, "arrow-up"},
      {eng::Key::Down, "arrow-down"},
      {eng::Key::Left, "arrow-left"},
      {eng::Key::Right, "arrow-right"},
  };
  for (auto& [arrow, control] : kArrows) {
    if (arrow != k) continue;
    if (down)
      hold(source, control, 0, 1);
    else
      release(source, control);
  }
  key(k, down);
}

bool Bindings::holds(const std::string& source, const std::string& control) const {
  auto it = holds_.find(control);
  return it != holds_.end() && it->second.count(source);
}

void Bindings::key(eng::Key k, bool down) {
  eng::Input& in = eng::Input::of(engine_);
  if (down) {
    // A repeated down of a held key inserts nothing, so it is fed once and key_frames_ keeps the
    // frame of the first press.
    if (keys_down_.insert(k).second) {
      in.feed_key(k, true);
      key_frames_[k] = engine_.frame();
    }
    return;
  }
  if (!keys_down_.erase(k)) return;
  // Down and up again before a frame has seen it: the feed would keep only the last
  // state, so it becomes a tap (down in the next frame, up in the one after).
  if (key_frames_[k] == engine_.frame())
    in.tap_key(k);
  else
    in.feed_key(k, false);
}

void Bindings::toggle_scent() {
  const char* name = scent_on_ ? "scent-off" : "scent-on";
  eng::Input& in = eng::Input::of(engine_);
  if (eng::InputControl* c = in.find_control(name)) in.press(*c);
  scent_on_ = !scent_on_;
}

void Bindings::axis_hold(const std::string& source, const std::string& control, bool on) {
  const bool held = holds(source, control);
  if (on && !held) hold(source, control, 0, 1);
  if (!on && held) release(source, control);
}

void Bindings::band(const std::string& source, const std::string& control, float amount) {
  // From rest, 0.4 does not hold and 0.5 does; back at 0.4 the control stays held, and at 0.3 it
  // is let go.
  axis_hold(source, control, holds(source, control) ? amount > kOff : amount > kOn);
}

void Bindings::release_held() {
  eng::Input& in = eng::Input::of(engine_);
  // The sources are forgotten here, so when a key or stick still down is let go later, its release
  // finds nothing and does nothing.
  auto holds = std::move(holds_);
  holds_.clear();
  for (auto& [control, sources] : holds)
    if (eng::InputControl* c = in.find_control(control)) in.release(*c);
  for (eng::Key k : keys_down_) in.feed_key(k, false);
  keys_down_.clear();
}

void Bindings::after_frame() {
  // Looking controls up costs a walk of the scene when it has none of that name, so only
  // in the frames right after a finger came down.
  if (pointer_frames_ <= 0) return;
  --pointer_frames_;
  eng::Input& in = eng::Input::of(engine_);
  // Should both buttons read as pressed, scent-off wins, being looked at last.
  for (const char* name : {"scent-on", "scent-off"})
    if (auto* b = dynamic_cast<eng::Button*>(in.find_control(name)); b && b->pressed())
      scent_on_ = std::string(name) == "scent-on";
}

size_t Bindings::held_count() const {
  size_t n = 0;
  for (auto& [c, s] : holds_) n += s.size();
  return n + keys_down_.size();
}

}  // namespace app
