/*
 * Plays input scripts and writes them. ScriptPlayer::load parses the whole file and picks out the
 * header values, then apply_due moves next_ through the events as their times come, passing them
 * to the engine's input, its fields or write_dump. Recorder listens to that input and turns what
 * it hears into lines stamped with the frame's time. Field settings do not come through the
 * listener, so the player reports them to the recorder itself.
 */
#include "app/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/dump.h"
#include "platform/core/engine.h"
#include "platform/core/state.h"
#include "platform/storage/files.h"

namespace app {

int ScriptPlayer::load(const std::string& file) {
  file_ = file;
  if (file.empty()) return -1;
  std::vector<uint8_t> bytes;
  std::string err;
  if (eng::storage::read_file(file, bytes, err, eng::kMaxScriptBytes) != eng::storage::ReadResult::ok) {
    std::cerr << "snek: " << file << ": " << (err.empty() ? "cannot be read" : err) << "\n";
    return 2;
  }
  if (!eng::parse_input_script(std::string(bytes.begin(), bytes.end()), script_, err)) {
    std::cerr << "snek: " << file << ": " << err << "\n";
    return 2;
  }
  // Header values are gathered before any event is applied, whatever their place in the script; if
  // one is repeated, the last wins.
  for (const eng::ScriptEvent& ev : script_) {
    if (ev.verb == "seed") header_.seed = std::strtoull(ev.args[0].c_str(), nullptr, 10);
    if (ev.verb == "dt") header_.dt = std::strtod(ev.args[0].c_str(), nullptr);
    if (ev.verb == "scene") header_.scene = ev.args[0];
    if (ev.verb == "screen") header_.screen = ev.args[0];
  }
  return -1;
}

int ScriptPlayer::apply_due(eng::Engine& e, double now) {
  // The small allowance lets an event written for exactly this time through despite floating-point
  // rounding. next_ moves on before the result is looked at, so an event is never applied twice,
  // and the loop stops at the first event that is not due yet.
  while (next_ < script_.size() && script_[next_].time <= now + 1e-9)
    if (int code = apply(e, script_[next_++]); code >= 0) return code;
  return -1;
}

int ScriptPlayer::apply(eng::Engine& e, const eng::ScriptEvent& ev) {
  eng::Input& input = eng::Input::of(e);
  const std::string where = file_ + ": line " + std::to_string(ev.line) + ": ";
  if (ev.verb == "seed" || ev.verb == "dt" || ev.verb == "scene" || ev.verb == "screen")
    return -1;  // read at load
  if (ev.verb == "key" || ev.verb == "keydown" || ev.verb == "keyup") {
    eng::Key k = *eng::key_from_name(ev.args[0]);
    if (ev.verb == "key")
      input.tap_key(k);
    else
      input.feed_key(k, ev.verb == "keydown");
    return -1;
  }
  if (ev.verb == "set") {
    std::string err = eng::apply_set(e, ev.args[0], ev.args[1]);
    if (!err.empty()) {
      std::cerr << "snek: " << where << err << "\n";
      return 1;
    }
    // The setting is made between frames, so it belongs to the frame about to start, one past the
    // engine's current number.
    if (recorder_) recorder_->heard_set(e.frame() + 1, ev.args[0], ev.args[1]);
    return -1;
  }
  if (ev.verb == "dump") return write_dump(e, ev.args[0]) ? -1 : 1;
  eng::InputControl* c = input.find_control(ev.args[0]);
  if (!c) {
    std::string names;
    for (auto& n : input.control_names()) names += (names.empty() ? "" : ", ") + n;
    std::cerr << "snek: " << where << "no control named \"" << ev.args[0]
              << "\" in this scene (controls: " << (names.empty() ? "none" : names) << ")\n";
    return 1;
  }
  if (ev.verb == "press") {
    input.press(*c);
  } else if (ev.verb == "release") {
    input.release(*c);
  } else if (ev.args.size() == 1) {
    // A hold without coordinates gets (0, 1), the same position the key bindings use.
    input.hold(*c, 0.f, 1.f);
  } else {
    input.hold(*c, std::strtof(ev.args[1].c_str(), nullptr), std::strtof(ev.args[2].c_str(), nullptr));
  }
  return -1;
}

Recorder::Recorder(eng::Engine& e, uint64_t seed, double dt, const std::string& scene,
                   const std::string& screen)
    : engine_(e), dt_(dt) {
  char buf[64];
  // Seventeen significant digits bring a double back exactly, so a playback steps by the very same
  // frame time.
  std::snprintf(buf, sizeof buf, "%.17g", dt);
  header_ = "# recorded by snek " SNEK_VERSION "; play back with snek --input FILE\n0 seed " +
            std::to_string(seed) + "\n0 dt " + buf + "\n0 scene " + scene + "\n0 screen " + screen + "\n";
  eng::Input::of(e).set_listener(this);
}

// The input holds a plain pointer to this recorder, so it must be detached here; the engine
// therefore has to outlive the recorder.
Recorder::~Recorder() { eng::Input::of(engine_).set_listener(nullptr); }

// Frame k (counted from 1) starts at run time (k - 1) * dt. The time is written rounded
// down to the microsecond, so that reading it back never lands on the frame after.
std::string Recorder::time_of(int64_t frame) const {
  // With dt 1/60, frame 3 starts at 0.0333333... and is written as 0.033333: already due when
  // frame 3 starts on playback, but not yet at frame 2's 0.016667.
  double t = static_cast<double>(frame - 1) * dt_;
  t = std::floor(t * 1e6) / 1e6;
  if (t < 0) t = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6f", t);
  return buf;
}

void Recorder::add(int64_t frame, const std::string& what) {
  lines_.push_back(time_of(frame) + " " + what + "\n");
}

void Recorder::heard_control(int64_t frame, const std::string& control, Act act, eng::Vec2 v) {
  if (control.empty()) return;
  auto it = std::find_if(held_.begin(), held_.end(), [&](auto& h) { return h.first == control; });
  // A control heard for the first time starts as not held, so its first hold is written and a
  // release before any hold is not.
  if (it == held_.end()) it = held_.insert(held_.end(), {control, Held{}});
  Held& h = it->second;
  switch (act) {
    case Act::Press:
      add(frame, "press " + control);
      break;
    case Act::Hold: {
      if (h.held && h.v.x == v.x && h.v.y == v.y) return;  // a finger that did not move
      h = {true, v};
      // Nine significant digits are enough to read a float back unchanged.
      char buf[64];
      std::snprintf(buf, sizeof buf, " %.9g %.9g", v.x, v.y);
      add(frame, "hold " + control + buf);
      break;
    }
    case Act::Release:
      // Only a release that ends a recorded hold is written.
      if (!h.held) return;
      h.held = false;
      add(frame, "release " + control);
      break;
    default:
      break;
  }
}

void Recorder::heard_key(int64_t frame, eng::Key k, Act act) {
  const char* verb = act == Act::KeyTap ? "key " : act == Act::KeyDown ? "keydown " : "keyup ";
  add(frame, std::string(verb) + eng::key_name(k));
}

void Recorder::heard_set(int64_t frame, const std::string& target, const std::string& value) {
  add(frame, "set " + target + " " + value);
}

std::string Recorder::text() const {
  std::string out = header_;
  for (const std::string& l : lines_) out += l;
  return out;
}

bool Recorder::save(const std::filesystem::path& file, std::string& err) const {
  // Kept in a local because the write is given a pointer to these bytes, not a copy.
  std::string t = text();
  return eng::storage::write_file_atomic(file, {reinterpret_cast<const uint8_t*>(t.data()), t.size()},
                                         err);
}

}  // namespace app
