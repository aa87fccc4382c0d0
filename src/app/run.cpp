#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/state.h"
#include "platform/input/input.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// The content folder sits beside the executable or a few levels above it (a build
// folder inside the source tree), so the game runs from any working directory.
fs::path find_content(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  fs::path dir = exe.parent_path();
  for (int i = 0; i < 5 && !dir.empty(); ++i) {
    if (fs::is_directory(dir / "scenes", ec)) return dir;
    if (fs::is_directory(dir / "share" / "snek" / "scenes", ec)) return dir / "share" / "snek";
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return fs::current_path(ec);
}

fs::path default_data_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "snek";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/snek";
  return fs::current_path() / "snek-data";
}

bool write_dump(eng::Engine& e, const std::string& file) {
  std::string text = eng::dump_state(e).dump(2) + "\n";
  if (file == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) {
    std::cerr << "snek: cannot write the dump to " << file << "\n";
    return false;
  }
  return true;
}

std::string pick_scene(const fs::path& content, const std::string& asked) {
  if (!asked.empty()) return asked;
  for (const char* s : {"title", "meadow", "playground", "lifecycle"})
    if (fs::exists(content / "scenes" / (std::string(s) + ".json"))) return s;
  return "title";
}

int run_headless(const Options& opt, eng::Engine& e) {
  std::vector<eng::ScriptEvent> script;
  if (!opt.input_file.empty()) {
    std::ifstream in(opt.input_file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    if (!in || !eng::parse_input_script(ss.str(), script, err)) {
      std::cerr << "snek: " << opt.input_file << ": " << (err.empty() ? "cannot be read" : err)
                << "\n";
      return 2;
    }
  }
  e.load_scene_now(pick_scene(e.content_dir(), opt.scene));
  for (const std::string& s : opt.sets) {
    std::string err = eng::apply_assignment(e, s);
    if (!err.empty()) {
      std::cerr << "snek: --set " << s << ": " << err << "\n";
      return 2;
    }
  }
  const float dt = static_cast<float>(opt.dt);
  long long frames = opt.frames >= 0 ? opt.frames
                                     : static_cast<long long>(std::llround(
                                           (opt.seconds >= 0 ? opt.seconds : 10.0) / opt.dt));
  eng::Input& input = eng::Input::of(e);
  size_t next = 0;
  for (long long k = 0; k < frames; ++k) {
    const double now = k * opt.dt;
    while (next < script.size() && script[next].time <= now + 1e-9) {
      const eng::ScriptEvent& ev = script[next++];
      auto where = opt.input_file + ": line " + std::to_string(ev.line) + ": ";
      if (ev.verb == "key") {
        input.tap_key(*eng::key_from_name(ev.args[0]));
      } else if (ev.verb == "set") {
        std::string err = eng::apply_set(e, ev.args[0], ev.args[1]);
        if (!err.empty()) {
          std::cerr << "snek: " << where << err << "\n";
          return 1;
        }
      } else if (ev.verb == "dump") {
        if (!write_dump(e, ev.args[0])) return 1;
      } else {
        eng::InputControl* c = input.find_control(ev.args[0]);
        if (!c) {
          std::string names;
          for (auto& n : input.control_names()) names += (names.empty() ? "" : ", ") + n;
          std::cerr << "snek: " << where << "no control named \"" << ev.args[0]
                    << "\" in this scene (controls: " << (names.empty() ? "none" : names)
                    << ")\n";
          return 1;
        }
        if (ev.verb == "press") {
          c->script_press();
        } else if (ev.verb == "release") {
          c->script_release();
        } else {
          float x = ev.args.size() > 1 ? std::strtof(ev.args[1].c_str(), nullptr) : 1.f;
          float y = ev.args.size() > 2 ? std::strtof(ev.args[2].c_str(), nullptr) : 0.f;
          if (ev.args.size() == 1) x = 0.f, y = 1.f;
          c->script_hold(x, y);
        }
      }
    }
    e.step(dt);
  }
  if (!opt.dump.empty() && !write_dump(e, opt.dump)) return 1;
  return 0;
}

}  // namespace

int run(const Options& opt, const char* argv0) {
  eng::Engine::Config cfg;
  cfg.content_dir = opt.content.empty() ? find_content(argv0) : fs::path(opt.content);
  cfg.data_dir = opt.data_dir.empty() ? default_data_dir() : fs::path(opt.data_dir);
  cfg.seed = opt.seed;
  try {
    eng::Engine e(cfg);
    if (opt.check) {
      auto faults = eng::check_content(e);
      for (auto& f : faults) std::cerr << f << "\n";
      if (faults.empty()) std::cout << "snek: every scene and prefab is sound\n";
      return faults.empty() ? 0 : 1;
    }
    if (!opt.headless)
      std::cerr << "snek: this build has no window front end yet; running headless\n";
    return run_headless(opt, e);
  } catch (const eng::SceneError& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  } catch (const eng::RoutineError& ex) {
    std::cerr << "snek: " << ex.what() << "\n";
    return 1;
  }
}

}  // namespace app
