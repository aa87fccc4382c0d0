// Input scripts as a run meets them: the one it plays (--input) and the one it records
// (--record, and in the window always, for F9). A recording is an input script like any
// other (docs/input-scripts.md) that starts with the seed, frame time and scene of its
// run, so playing it back reaches the same state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace eng {
class Engine;
}

namespace app {

class Recorder;

// What a script says of the run it was recorded in (`0 seed N`, `0 dt S`, `0 scene NAME`,
// `0 screen WxH`).
struct ScriptHeader {
  std::optional<uint64_t> seed;
  std::optional<double> dt;
  std::optional<std::string> scene;
  std::optional<std::string> screen;  // WxH
};

class ScriptPlayer {
 public:
  // 2 on an unreadable or malformed script (having said why), else -1. No file: nothing
  // to play.
  int load(const std::string& file);
  const ScriptHeader& header() const { return header_; }
  // Applies the events due before the frame that starts at `now` (run seconds).
  // -1 to go on, or the exit code of a run the script stops (having said why).
  int apply_due(eng::Engine& e, double now);
  // Where `set` events go besides the game, so a recording of a played script keeps them.
  void set_recorder(Recorder* r) { recorder_ = r; }

 private:
  int apply(eng::Engine& e, const eng::ScriptEvent& ev);
  std::string file_;
  ScriptHeader header_;
  std::vector<eng::ScriptEvent> script_;
  size_t next_ = 0;
  Recorder* recorder_ = nullptr;
};

// Writes down every input event the game takes, whatever its source, as script lines.
// Attach it to the engine's input for as long as it lives.
class Recorder final : public eng::InputListener {
 public:
  Recorder(eng::Engine& e, uint64_t seed, double dt, const std::string& scene,
           const std::string& screen);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void heard_control(int64_t frame, const std::string& control, Act act, eng::Vec2 v) override;
  void heard_key(int64_t frame, eng::Key k, Act act) override;
  // A field set from outside (--set, a script's `set`) before the given frame.
  void heard_set(int64_t frame, const std::string& target, const std::string& value);

  std::string text() const;
  // Replaces the file atomically; false with err on failure.
  bool save(const std::filesystem::path& file, std::string& err) const;

 private:
  void add(int64_t frame, const std::string& what);
  std::string time_of(int64_t frame) const;

  eng::Engine& engine_;
  std::string header_;
  double dt_;
  std::vector<std::string> lines_;
  struct Held {
    bool held = false;
    eng::Vec2 v{};
  };
  std::vector<std::pair<std::string, Held>> held_;  // last state per control, to skip repeats
};

}  // namespace app
