// The browser build's entry points. The page (page/front.js) owns the loop: it calls
// snek_start once the persistent folder is read back from IndexedDB, then snek_frame on
// every animation frame, and forwards input as it comes. Everything the desktop window
// does around the engine (screen size, input script, quality, quitting) happens here in
// the same order.
#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "app/replay.h"
#include "app/session.h"
#include "app/web/bridge.h"
#include "app/web/canvas.h"
#include "app/web/controls.h"
#include "app/web/sound.h"
#include "game/run/save_info.h"
#include "platform/backend/display.h"
#include "platform/draw/draw_system.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/state.h"

namespace fs = std::filesystem;

namespace app::web {
namespace {

// Watches the persistent folder: the game writes its files there through the ordinary
// file calls, and the page is told to copy the folder to IndexedDB after any change.
class PersistWatch {
 public:
  explicit PersistWatch(fs::path dir) : dir_(std::move(dir)) { changed(); }
  bool changed() {
    std::map<std::string, std::pair<uintmax_t, int64_t>> now;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      auto size = it->file_size(ec);
      auto time = it->last_write_time(ec).time_since_epoch().count();
      now[it->path().string()] = {size, static_cast<int64_t>(time)};
    }
    if (now == seen_) return false;
    seen_ = std::move(now);
    return true;
  }

 private:
  fs::path dir_;
  std::map<std::string, std::pair<uintmax_t, int64_t>> seen_;
};

struct Page {
  std::unique_ptr<eng::Engine> engine;
  Canvas canvas;
  WebMixer* mixer = nullptr;  // owned by the engine's audio system
  std::unique_ptr<Controls> controls;
  std::unique_ptr<ScriptPlayer> script;
  std::unique_ptr<PersistWatch> persist;
  eng::ScreenInfo screen;
  int quality_seen = 0;
  int frames_since_check = 0;
  bool ended = false;
};

Page* page = nullptr;

void report_dump(eng::Engine& e, const std::string& where) {
  std::string text = eng::dump_state(e).dump();
  snek_js_report(("dump:" + where).c_str(), text.c_str());
}

void start_sound(Page& p) {
  eng::AudioSystem& audio = p.engine->system<eng::AudioSystem>();
  std::string err;
  const eng::ClipCatalogue* cat = audio.catalogue(err);
  Recipes recipes;
  if (!cat ||
      !recipes.load_file(p.engine->content_dir() / "assets" / "audio" / "recipes.json", err)) {
    std::cerr << "snek: " << err << "; playing silently\n";
    return;
  }
  auto mixer = std::make_unique<WebMixer>(*cat, std::move(recipes));
  p.mixer = mixer.get();
  audio.set_mixer(std::move(mixer));
}

// -1 to go on, or the code the run ended with (having said why).
int run_frame(Page& p, double dt) {
  eng::Engine& e = *p.engine;
  eng::Display& display = eng::Display::of(e);
  display.set_screen(p.screen);
  if (int code = p.script->apply_due(e, e.unscaled_time()); code >= 0) return code;
  e.request_draw();
  e.step(static_cast<float>(dt));
  p.controls->after_frame();
  if (display.quality_changes() != p.quality_seen) {
    p.quality_seen = display.quality_changes();
    p.canvas.set_quality(display.quality_level());
  }
  // The settings are written at the game's own moments; a look at the folder every few
  // frames is enough to carry each write to IndexedDB well within a second.
  if (++p.frames_since_check >= 10) {
    p.frames_since_check = 0;
    if (p.persist->changed()) snek_js_persist();
  }
  return display.quit_requested() ? 0 : -1;
}

}  // namespace
}  // namespace app::web

using app::web::page;

extern "C" {

// 0 when the game runs, 1 when the scene could not be loaded or the script is broken.
EMSCRIPTEN_KEEPALIVE int snek_start(const char* scene, const char* script_file, double seed,
                                    int width, int height) {
  using namespace app::web;
  delete page;
  page = new Page;
  eng::Engine::Config cfg;
  cfg.content_dir = "/content";
  cfg.data_dir = "/data";
  cfg.seed = static_cast<uint64_t>(seed);
  try {
    page->engine = std::make_unique<eng::Engine>(cfg);
    eng::Engine& e = *page->engine;
    page->screen = {width, height};
    page->persist = std::make_unique<PersistWatch>(cfg.data_dir);
    page->script = std::make_unique<app::ScriptPlayer>();
    if (page->script->load(script_file) >= 0) return 1;
    eng::DrawSystem::of(e).set_backend(&page->canvas);
    eng::Display::of(e).set_screen(page->screen);
    page->quality_seen = eng::Display::of(e).quality_changes();
    page->canvas.set_quality(eng::Display::of(e).quality_level());
    start_sound(*page);
    page->controls = std::make_unique<Controls>(e);
    e.load_scene_now(app::pick_scene(cfg.content_dir, scene));
  } catch (const eng::SceneError& ex) {
    std::cerr << ex.what() << "\n";
    page->ended = true;
    return 1;
  } catch (const std::exception& ex) {
    // Anything else is a fault of ours; the page says the game stopped rather than dying.
    std::cerr << "snek: " << ex.what() << "\n";
    page->ended = true;
    return 1;
  }
  return 0;
}

// -1 while the game goes on, else the code it ended with (0: the game quit).
EMSCRIPTEN_KEEPALIVE int snek_frame(double dt) {
  if (!page || page->ended) return 1;
  int code = -1;
  try {
    code = app::web::run_frame(*page, dt);
  } catch (const eng::SceneError& ex) {
    std::cerr << ex.what() << "\n";
    code = 1;
  } catch (const eng::RoutineError& ex) {
    std::cerr << "snek: " << ex.what() << "\n";
    code = 1;
  } catch (const std::exception& ex) {
    std::cerr << "snek: " << ex.what() << "\n";
    code = 1;
  }
  if (code >= 0) page->ended = true;
  return code;
}

// Draws the current state again without stepping (images finished loading, a card).
EMSCRIPTEN_KEEPALIVE void snek_redraw() {
  if (page && page->engine) page->canvas.draw(eng::build_draw_list(*page->engine));
}

EMSCRIPTEN_KEEPALIVE void snek_resize(int width, int height) {
  if (page) page->screen = {width, height};
}

// phase: 0 down, 1 move, 2 up, 3 cancel.
EMSCRIPTEN_KEEPALIVE void snek_pointer(int id, int phase, float x, float y) {
  if (page && page->controls && phase >= 0 && phase <= 3)
    page->controls->pointer(id, static_cast<eng::PointerEvent::Phase>(phase), x, y);
}

EMSCRIPTEN_KEEPALIVE int snek_key(const char* code, int down) {
  return page && page->controls && page->controls->key(code, down != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void snek_pad(double buttons, float x, float y, float trigger) {
  if (page && page->controls)
    page->controls->pad(static_cast<uint32_t>(buttons), x, y, trigger);
}

// The page was hidden or came back: everything held lets go.
EMSCRIPTEN_KEEPALIVE void snek_release_all() {
  if (page && page->controls) page->controls->release_all();
}

EMSCRIPTEN_KEEPALIVE void snek_audio_ready(int rate) {
  if (page && page->mixer) page->mixer->audio_ready(rate);
}

EMSCRIPTEN_KEEPALIVE void snek_clip_wanted(int index) {
  if (page && page->mixer) page->mixer->want(index);
}

EMSCRIPTEN_KEEPALIVE int snek_cursor_visible() {
  return page && page->engine && eng::Display::of(*page->engine).cursor_visible() ? 1 : 0;
}

// The live state, as the desktop's --dump writes it, to the page's report.
EMSCRIPTEN_KEEPALIVE void snek_dump(const char* where) {
  if (page && page->engine) app::web::report_dump(*page->engine, where);
}

// The page is going away or may be closed while hidden, which a phone does without
// another word: the settings are written as the application's end writes them.
EMSCRIPTEN_KEEPALIVE void snek_keep_settings() {
  if (!page || !page->engine) return;
  if (game::SaveInfo* s = game::SaveInfo::control.get()) s->Save();
  if (page->persist->changed()) app::web::snek_js_persist();
}

// The end of the application: the engine is torn down (every component disabled, so
// the settings holder saves), and the folder is carried to IndexedDB.
EMSCRIPTEN_KEEPALIVE void snek_end() {
  if (!page) return;
  page->ended = true;
  eng::DrawSystem* ds = page->engine ? &eng::DrawSystem::of(*page->engine) : nullptr;
  if (ds) ds->set_backend(nullptr);
  page->engine.reset();
  if (page->persist && page->persist->changed()) app::web::snek_js_persist();
}

}  // extern "C"

int main() { return 0; }
