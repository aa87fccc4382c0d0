/*
 * Turns the argument list into an Options value and refuses bad input before the game starts.
 * parse_options binds the command line's options to fields of Options, many with a validator that
 * runs while the library parses. Once that has succeeded it notes whether seed, frame time and
 * size were really given, and puts the size text through parse_size.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace app {

namespace {

// A range check alone lets "nan" through (it compares false both ways) and "inf" reads as
// a number; every number on the command line must be finite first.
const CLI::Validator kFinite(
    [](std::string& s) -> std::string {
      // strtod stops at the first character it cannot use: end still at the start means no number
      // at all, and end short of the terminator means trailing text, as in "5s". A number too
      // large for a double, such as 1e999, comes back infinite and is refused too.
      char* end = nullptr;
      double d = std::strtod(s.c_str(), &end);
      if (end == s.c_str() || *end != '\0' || !std::isfinite(d))
        return "expected a finite number, got \"" + s + "\"";
      // An empty string tells CLI11 that the value passed.
      return {};
    },
    "FINITE");

// An empty path would quietly mean "the default" (the user's own data folder, say).
const CLI::Validator kNotEmpty(
    [](std::string& s) -> std::string { return s.empty() ? "must not be empty" : ""; }, "");

// Reads a plain decimal number without sign or spaces. Five digits at most keep the result at
// 99999 or below, so the sum cannot overflow an int. `out` may hold a partial value after a
// failure, which is why parse_size hands in locals.
bool digits(std::string_view s, int& out) {
  if (s.empty() || s.size() > 5) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool parse_size(const std::string& text, int& width, int& height) {
  // Split at the first x: "1280x720" gives "1280" and "720", while "1x2x3" leaves "2x3" for the
  // height, which digits refuses. "x720" fails on its empty width.
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!digits(std::string_view(text).substr(0, x), w) ||
      !digits(std::string_view(text).substr(x + 1), h))
    return false;
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return false;
  // Written only once both sides have passed, so a refused text leaves the caller's values alone.
  width = w, height = h;
  return true;
}

int parse_options(int argc, char** argv, Options& o) {
  CLI::App cli{"snek: a top-down survival game in which you are a snake"};
  cli.set_version_flag("--version", std::string("snek ") + SNEK_VERSION);
  cli.add_flag("--headless", o.headless, "run without a window, at a fixed frame time");
  cli.add_option("--scene", o.scene, "the scene to start in (a name under scenes/)")
      ->check(kNotEmpty);
  // The pointer is kept so that --frames can exclude it: a run is limited by time or by frames,
  // not both.
  auto* secs = cli.add_option("--seconds", o.seconds, "run seconds to play, then stop")
                   ->check(kFinite & CLI::Range(0.0, 1e7));
  cli.add_option("--frames", o.frames, "frames to play, then stop")
      ->check(CLI::Range(0.0, 1e7))
      ->excludes(secs);
  auto* dt = cli.add_option("--dt", o.dt, "frame time of a headless run in seconds (default 1/60)")
                 ->check(kFinite & CLI::Range(1e-4, 1.0));
  auto* seed = cli.add_option("--seed", o.seed, "seed of the random numbers");
  cli.add_option("--input", o.input_file, "scripted input file (docs/input-scripts.md)")
      ->check(kNotEmpty & CLI::ExistingFile);
  // Given several times, --set keeps all its values instead of the last one.
  cli.add_option("--set", o.sets, "SELECTOR.FIELD=VALUE, applied after the scene loads")
      ->take_all();
  cli.add_option("--dump", o.dump, "write the live state as JSON at the end (- for stdout)")
      ->check(kNotEmpty);
  cli.add_option("--data-dir", o.data_dir, "the persistent data folder")->check(kNotEmpty);
  cli.add_option("--content", o.content, "the folder that holds scenes/ and assets/")
      ->check(kNotEmpty & CLI::ExistingDirectory);
  cli.add_flag("--check", o.check, "load and validate every scene and prefab, then exit");
  cli.add_option("--screenshot", o.screenshot, "render the final frame to this PNG file")
      ->check(kNotEmpty);
  auto* size = cli.add_option("--size", o.size, "screenshot or window size, WxH (default 1280x720)");
  cli.add_flag("--autoplay", o.autoplay,
               "a bot plays a run (from the game scene unless --scene says otherwise) and the "
               "process ends at the score screen with a summary line");
  cli.add_option("--autoplay-skill", o.autoplay_skill,
                 "the bot's skill, 0..1: reaction time and how often it answers a prompt late")
      ->check(kFinite & CLI::Range(0.0, 1.0));
  cli.add_option("--autoplay-days", o.autoplay_days,
                 "with --autoplay: stop once that many in-game days have passed")
      ->check(CLI::Range(0, 1000));
  cli.add_option("--record", o.record,
                 "write every input event of the game played to this input script")
      ->check(kNotEmpty);
  cli.add_option("--hash", o.hash,
                 "print a hash of the game state every N frames and at the end (0: at the end)")
      ->check(CLI::Range(0LL, 1000000000LL));
  auto* fs = cli.add_flag("--fullscreen", o.fullscreen, "start in full screen");
  cli.add_flag("--windowed", o.windowed, "start in a window")->excludes(fs);
  // CLI11 reports help and version requests as exceptions derived from ParseError, so they have to
  // be caught before it or they would end as errors with code 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "snek " << SNEK_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "snek: " << e.what() << " (see snek --help)\n";
    return 2;
  }
  // Asked of the parser, since a value equal to the default, such as --seed 1, cannot be told from
  // an absent option by looking at the field.
  o.seed_given = seed->count() > 0;
  o.dt_given = dt->count() > 0;
  o.size_given = size->count() > 0;
  int w = 0, h = 0;
  // Runs for the default text as well; w and h serve only this check, and Options keeps the size
  // as text.
  if (!parse_size(o.size, w, h)) {
    std::cerr << "snek: --size: expected WxH such as 1280x720, each side " << kMinSide << " to "
              << kMaxSide << ", got \"" << o.size << "\"\n";
    return 2;
  }
  return -1;
}

}  // namespace app
