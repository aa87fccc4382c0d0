#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/dump.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/session.h"
#include "platform/backend/display.h"
#include "platform/draw/draw_system.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/state.h"
#include "platform/input/input.h"
#include "platform/storage/files.h"

#ifdef SNEK_WINDOW
#include "app/sdl/offscreen.h"
#include "app/sdl/window.h"
#endif

namespace fs = std::filesystem;

namespace app {

namespace {

// The content folder (scenes/ and assets/): beside the executable or a few levels above
// it (a build folder inside the source tree), share/snek beside its bin/ (an install,
// wherever the prefix was moved), the prefix it was built for, and last the source tree
// it was built from (a build folder anywhere else). So the game runs from any working
// directory.
bool is_content(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "scenes", ec) && fs::is_directory(dir / "assets", ec);
}

fs::path find_content(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  std::vector<fs::path> places;
  fs::path dir = exe.parent_path();
  for (int i = 0; i < 5 && !dir.empty(); ++i) {
    places.push_back(dir);
    if (i == 1) places.push_back(dir / SNEK_DATA_SUBDIR);
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  places.push_back(SNEK_INSTALL_CONTENT);
  places.push_back(SNEK_BUILD_CONTENT);
  for (const fs::path& p : places)
    if (is_content(p)) return p;
  return fs::current_path(ec);
}

fs::path default_data_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "snek";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/snek";
  return fs::current_path() / "snek-data";
}

// --size as numbers (checked by the option parser).
eng::ScreenInfo screen_size(const Options& opt) {
  eng::ScreenInfo s;
  int w = 0, h = 0;
  if (parse_size(opt.size, w, h)) s = {w, h};
  return s;
}

// Loads the scene and applies --set: -1 to go on, or the exit code.
int prepare(const Options& opt, eng::Engine& e, Recorder* rec) {
  e.load_scene_now(pick_scene(e.content_dir(), opt.scene));
  for (const std::string& s : opt.sets) {
    std::string err = eng::apply_assignment(e, s);
    if (!err.empty()) {
      std::cerr << "snek: --set " << s << ": " << err << "\n";
      return 2;
    }
    if (auto eq = s.find('='); rec && eq != std::string::npos)
      rec->heard_set(1, s.substr(0, eq), s.substr(eq + 1));
  }
  return -1;
}

// --hash: one line a time, "hash FRAME DIGEST", so two runs compare with diff.
void print_hash(eng::Engine& e) {
  std::cout << "hash " << e.frame() << " " << eng::hash_text(eng::state_hash(e)) << "\n" << std::flush;
}

// What the run records into, when --record asks for it.
std::unique_ptr<Recorder> make_recorder(const Options& opt, eng::Engine& e) {
  if (opt.record.empty()) return nullptr;
  return std::make_unique<Recorder>(e, opt.seed, opt.dt, pick_scene(e.content_dir(), opt.scene),
                                    opt.size);
}

bool save_recording(const Options& opt, const Recorder* rec) {
  if (!rec) return true;
  std::string err;
  if (!rec->save(opt.record, err)) {
    std::cerr << "snek: --record: cannot write " << opt.record << ": " << err << "\n";
    return false;
  }
  return true;
}

// A screenshot needs a writable folder; better to say so before a long run than after.
int check_screenshot_target(const Options& opt) {
  if (opt.screenshot.empty()) return -1;
  fs::path dir = fs::absolute(opt.screenshot).parent_path();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "snek: --screenshot: the folder " << dir.string() << " does not exist\n";
    return 2;
  }
  if (auto st = fs::symlink_status(opt.screenshot, ec);
      fs::exists(st) && !fs::is_regular_file(st)) {
    std::cerr << "snek: --screenshot: " << opt.screenshot
              << " is not a regular file, so it is not replaced\n";
    return 2;
  }
#ifndef SNEK_WINDOW
  std::cerr << "snek: --screenshot needs the SDL front end, and this build has none "
               "(configured with SNEK_WINDOW=OFF)\n";
  return 2;
#else
  return -1;
#endif
}

// A bot's run is watched for the soak test: its lines go to the error output.
void watch(RunWatch* w, eng::Engine& e) {
  if (!w) return;
  w->after_frame(e);
  if (std::string l = w->take_lines(); !l.empty()) std::cerr << l << std::flush;
}

int run_headless(const Options& opt, eng::Engine& e, ScriptPlayer& script) {
  if (int code = check_screenshot_target(opt); code >= 0) return code;
  eng::Display::of(e).set_screen(screen_size(opt));
#ifdef SNEK_WINDOW
  std::unique_ptr<sdl::Offscreen> shot;
  if (!opt.screenshot.empty()) {
    std::string err;
    eng::ScreenInfo s = screen_size(opt);
    shot = sdl::Offscreen::create(s.width, s.height, sdl::DrawPaths::under(e.content_dir()), err);
    if (!shot) {
      std::cerr << "snek: --screenshot: " << err << "\n";
      return 1;
    }
    eng::DrawSystem::of(e).set_backend(&shot->drawer());
  }
  // However the run ends, the engine is not left holding the picture's drawer.
  struct Unhook {
    eng::Engine& e;
    ~Unhook() { eng::DrawSystem::of(e).set_backend(nullptr); }
  } unhook{e};
#endif
  std::unique_ptr<Recorder> rec = make_recorder(opt, e);
  script.set_recorder(rec.get());
  if (int code = prepare(opt, e, rec.get()); code >= 0) return code;
  std::unique_ptr<Autoplay> bot =
      opt.autoplay ? std::make_unique<Autoplay>(opt.autoplay_skill, opt.seed) : nullptr;
  std::unique_ptr<RunWatch> watcher = opt.autoplay ? std::make_unique<RunWatch>() : nullptr;
  const float dt = static_cast<float>(opt.dt);
  long long frames =
      opt.frames >= 0
          ? opt.frames
          : static_cast<long long>(std::llround((opt.seconds >= 0 ? opt.seconds : 10.0) / opt.dt));
  bool ended_early = false;
  for (long long k = 0; k < frames; ++k) {
    if (int code = script.apply_due(e, k * opt.dt); code >= 0) return code;
    if (bot) bot->before_frame(e);
    // The picture is of the final frame, drawn in that frame's own draw step.
    if (k == frames - 1 && !opt.screenshot.empty()) e.request_draw();
    e.step(dt);
    if (opt.hash > 0 && e.frame() % opt.hash == 0 && k != frames - 1) print_hash(e);
    watch(watcher.get(), e);
    if (bot && bot->finished()) break;  // the score screen: the run is over
    if (watcher && opt.autoplay_days > 0 && watcher->day() > opt.autoplay_days) break;
    // The game ended the application (the quit buttons): the run ends with this frame.
    if (eng::Display::of(e).quit_requested()) {
      ended_early = k < frames - 1;
      break;
    }
  }
  (void)ended_early;  // only a picture needs it
  if (opt.hash >= 0) print_hash(e);
  if (bot) std::cout << bot->summary() << "\n" << std::flush;
  if (!save_recording(opt, rec.get())) return 1;
#ifdef SNEK_WINDOW
  if (shot) {
    auto& ds = eng::DrawSystem::of(e);
    if (frames == 0 || ended_early) ds.backend()->draw(eng::build_draw_list(e));
    std::string err;
    if (!shot->save_png(opt.screenshot, err)) {
      std::cerr << "snek: --screenshot: " << err << "\n";
      return 1;
    }
  }
#endif
  if (!opt.dump.empty() && !write_dump(e, opt.dump, bot ? bot->summary() : std::string()))
    return 1;
  return 0;
}

#ifdef SNEK_WINDOW
// F9 in the window: the recording so far, into the data folder, so a player can hand it
// over with a bug report.
std::string save_recording_now(eng::Engine& e, const Recorder& rec) {
  if (e.data_dir().empty()) return "No data folder to save the recording in";
  char stamp[32];
  std::time_t t = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
  const fs::path file = e.data_dir() / "recordings" / (std::string("snek-") + stamp + ".txt");
  std::string err;
  if (!eng::storage::ensure_folder(file.parent_path(), err) || !rec.save(file, err)) {
    std::cerr << "snek: cannot save the recording to " << file.string() << ": " << err << "\n";
    return "Could not save the recording: " + err;
  }
  std::cout << "snek: recording saved to " << file.string() << "\n" << std::flush;
  return "Recording saved to " + file.string();
}

int run_in_window(const Options& opt, eng::Engine& e, ScriptPlayer& script) {
  if (int code = check_screenshot_target(opt); code >= 0) return code;
  // The window always records, so F9 can save the game so far.
  auto rec = std::make_unique<Recorder>(e, opt.seed, opt.dt, pick_scene(e.content_dir(), opt.scene),
                                        opt.size);
  script.set_recorder(rec.get());
  std::unique_ptr<Autoplay> bot =
      opt.autoplay ? std::make_unique<Autoplay>(opt.autoplay_skill, opt.seed) : nullptr;
  sdl::WindowRun hooks;
  hooks.size = screen_size(opt);
  hooks.fullscreen = opt.fullscreen;
  hooks.windowed = opt.windowed;
  hooks.frames = opt.frames;
  hooks.seconds = opt.seconds;
  hooks.screenshot = opt.screenshot;
  hooks.prepare = [&] { return prepare(opt, e, rec.get()); };
  hooks.fixed_dt = opt.dt;
  hooks.before_frame = [&](double now) {
    if (int code = script.apply_due(e, now); code >= 0) return code;
    if (bot) bot->before_frame(e);
    return -1;
  };
  hooks.after_frame = [&]() {
    if (opt.hash > 0 && e.frame() % opt.hash == 0) print_hash(e);
    return bot && bot->finished() ? 0 : -1;
  };
  hooks.save_recording = [&] { return save_recording_now(e, *rec); };
  int code = sdl::run_window(e, hooks);
  if (opt.hash == 0 || (opt.hash > 0 && e.frame() % opt.hash != 0)) print_hash(e);
  if (bot) std::cout << bot->summary() << "\n" << std::flush;
  if (!opt.record.empty() && !save_recording(opt, rec.get()) && code == 0) code = 1;
  if (code != 0) return code;
  if (!opt.dump.empty() && !write_dump(e, opt.dump, bot ? bot->summary() : std::string())) return 1;
  return 0;
}
#endif

}  // namespace

int run(const Options& given, const char* argv0) {
  // A played-back recording brings its run's seed, frame time and first scene, unless
  // the command line says otherwise.
  ScriptPlayer script;
  if (int code = script.load(given.input_file); code >= 0) return code;
  Options opt = given;
  if (script.header().seed && !given.seed_given) opt.seed = *script.header().seed;
  if (script.header().dt && !given.dt_given) opt.dt = *script.header().dt;
  if (script.header().scene && given.scene.empty()) opt.scene = *script.header().scene;
  if (script.header().screen && !given.size_given) opt.size = *script.header().screen;
  if (opt.autoplay && opt.scene.empty()) opt.scene = "game";
  // A bot's run lasts until its score screen, as long as that takes.
  if (opt.autoplay && given.seconds < 0 && given.frames < 0) opt.seconds = 4.0 * 3600;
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
    int code;
#ifdef SNEK_WINDOW
    if (!opt.headless) {
      code = run_in_window(opt, e, script);
    } else
#else
    if (!opt.headless)
      std::cerr << "snek: this build has no window front end (SNEK_WINDOW=OFF); running headless\n";
#endif
    {
      code = run_headless(opt, e, script);
    }
    // The settings are saved as the application ends; a save that failed fails the run.
    e.end_application();
    return code == 0 && e.failed_writes() > 0 ? 1 : code;
  } catch (const eng::SceneError& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  } catch (const eng::RoutineError& ex) {
    std::cerr << "snek: " << ex.what() << "\n";
    return 1;
  }
}

}  // namespace app
