#include "app/options.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace app {

int parse_options(int argc, char** argv, Options& o) {
  CLI::App cli{"snek: a top-down survival game in which you are a snake"};
  cli.set_version_flag("--version", std::string("snek ") + SNEK_VERSION);
  cli.add_flag("--headless", o.headless, "run without a window, at a fixed frame time");
  cli.add_option("--scene", o.scene, "the scene to start in (a name under scenes/)");
  auto* secs = cli.add_option("--seconds", o.seconds, "run seconds to play, then stop")
                   ->check(CLI::Range(0.0, 1e7));
  cli.add_option("--frames", o.frames, "frames to play, then stop")
      ->check(CLI::Range(0.0, 1e7))
      ->excludes(secs);
  auto* dt = cli.add_option("--dt", o.dt, "frame time of a headless run in seconds (default 1/60)")
      ->check(CLI::Range(1e-4, 1.0));
  auto* seed = cli.add_option("--seed", o.seed, "seed of the random numbers");
  cli.add_option("--input", o.input_file, "scripted input file (docs/input-scripts.md)")
      ->check(CLI::ExistingFile);
  cli.add_option("--set", o.sets, "SELECTOR.FIELD=VALUE, applied after the scene loads")
      ->take_all();
  cli.add_option("--dump", o.dump, "write the live state as JSON at the end (- for stdout)");
  cli.add_option("--data-dir", o.data_dir, "the persistent data folder");
  cli.add_option("--content", o.content, "the folder that holds scenes/ and assets/")
      ->check(CLI::ExistingDirectory);
  cli.add_flag("--check", o.check, "load and validate every scene and prefab, then exit");
  cli.add_option("--screenshot", o.screenshot, "render the final frame to this PNG file");
  auto* size = cli.add_option("--size", o.size, "screenshot or window size, WxH (default 1280x720)");
  cli.add_flag("--autoplay", o.autoplay,
               "a bot plays a run (from the game scene unless --scene says otherwise) and the "
               "process ends at the score screen with a summary line");
  cli.add_option("--autoplay-skill", o.autoplay_skill,
                 "the bot's skill, 0..1: reaction time and how often it answers a prompt late")
      ->check(CLI::Range(0.0, 1.0));
  cli.add_option("--autoplay-days", o.autoplay_days,
                 "with --autoplay: stop once that many in-game days have passed")
      ->check(CLI::Range(0, 1000));
  cli.add_option("--record", o.record,
                 "write every input event of the game played to this input script");
  cli.add_option("--hash", o.hash,
                 "print a hash of the game state every N frames and at the end (0: at the end)")
      ->check(CLI::Range(0LL, 1000000000LL));
  auto* fs = cli.add_flag("--fullscreen", o.fullscreen, "start in full screen");
  cli.add_flag("--windowed", o.windowed, "start in a window")->excludes(fs);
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
  o.seed_given = seed->count() > 0;
  o.dt_given = dt->count() > 0;
  o.size_given = size->count() > 0;
  if (!o.size.empty()) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(o.size.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 ||
        h < 16 || w > 8192 || h > 8192) {
      std::cerr << "snek: --size: expected WxH such as 1280x720, got \"" << o.size << "\"\n";
      return 2;
    }
  }
  return -1;
}

}  // namespace app
