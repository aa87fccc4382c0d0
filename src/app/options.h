// The command line of the `snek` executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string scene;
  double seconds = -1;
  long long frames = -1;
  double dt = 1.0 / 60.0;
  uint64_t seed = 1;
  std::string input_file;
  std::vector<std::string> sets;
  std::string dump;
  std::string data_dir;
  std::string content;
  bool check = false;
  std::string screenshot;
  std::string size = "1280x720";
  bool fullscreen = false;
  bool windowed = false;
  bool autoplay = false;       // the bot plays
  double autoplay_skill = 1;   // 0..1
  int autoplay_days = 0;       // stop once that many days have passed (0: play on)
  std::string record;     // input script to write the game played into
  long long hash = -1;    // print the state hash every N frames (0: at the end only)
  // Given on the command line, so they win over what a played-back recording says.
  bool seed_given = false, dt_given = false, size_given = false;
};

// The sides --size accepts.
constexpr int kMinSide = 16, kMaxSide = 8192;
// "WxH" with both sides whole numbers in kMinSide..kMaxSide and nothing else around them.
bool parse_size(const std::string& text, int& width, int& height);

// Returns -1 to go on, or the exit code (0 after --help or --version, 2 on a bad
// command line, having printed one line on the error output).
int parse_options(int argc, char** argv, Options& out);

// Runs the game as the options say and returns the exit code.
int run(const Options& opt, const char* argv0);

}  // namespace app
