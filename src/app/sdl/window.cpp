#include "app/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/sdl/controls.h"
#include "app/sdl/draw.h"
#include "app/sdl/offscreen.h"
#include "app/sdl/overlay.h"
#include "app/sdl/sound.h"
#include "platform/backend/display.h"
#include "platform/backend/draw_system.h"

namespace app::sdl {

namespace {

// What the window owns, let go in the right order whichever way the run ends.
struct Session {
  eng::Engine& engine;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Drawer> drawer;
  SdlMixer* mixer = nullptr;  // owned by the engine's audio system
  explicit Session(eng::Engine& e) : engine(e) {}
  ~Session() {
    eng::DrawSystem::of(engine).set_backend(nullptr);
    // The engine keeps running code that may touch the mixer until it is gone: hand it
    // the headless one before SDL's audio closes.
    if (mixer) engine.system<eng::AudioSystem>().set_mixer(nullptr);
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void set_icon(SDL_Window* w, const std::filesystem::path& content) {
  const auto file = content / "assets" / "sprites" / "snake_head.svg";
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return;
  if (SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 64, 64)) {
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
  }
  SDL_RWclose(rw);
}

void start_sound(Session& s) {
  eng::AudioSystem& audio = s.engine.system<eng::AudioSystem>();
  std::string err;
  const eng::ClipCatalogue* cat = audio.catalogue(err);
  if (!cat) {
    std::cerr << "snek: " << err << "; playing silently\n";
    return;
  }
  Recipes recipes;
  if (!recipes.load_file(s.engine.content_dir() / "assets" / "audio" / "recipes.json", err)) {
    std::cerr << "snek: " << err << "; playing silently\n";
    return;
  }
  std::vector<std::string> warnings;
  auto mixer = SdlMixer::open(*cat, recipes, warnings, err);
  for (auto& w : warnings) std::cerr << "snek: " << w << "\n";
  if (!mixer) {
    std::cerr << "snek: " << err << "; playing silently\n";
    return;
  }
  s.mixer = mixer.get();
  audio.set_mixer(std::move(mixer));
}

eng::ScreenInfo output_size(SDL_Renderer* r) {
  int w = 1, h = 1;
  SDL_GetRendererOutputSize(r, &w, &h);
  return {std::max(1, w), std::max(1, h)};
}

bool capture(Session& s, const std::string& file) {
  eng::ScreenInfo out = output_size(s.renderer);
  s.drawer->draw(eng::build_draw_list(s.engine));
  SDL_Surface* shot =
      SDL_CreateRGBSurfaceWithFormat(0, out.width, out.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return false;
  bool ok = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                 shot->pitch) == 0;
  std::string err;
  if (!ok)
    std::cerr << "snek: --screenshot: cannot read the window (" << SDL_GetError() << ")\n";
  else if (!(ok = save_surface_png(shot, file, err)))
    std::cerr << "snek: --screenshot: " << err << "\n";
  SDL_FreeSurface(shot);
  return ok;
}

}  // namespace

int run_window(const Options& opt, eng::Engine& e, const WindowRun& hooks) {
  // Touches are handled as fingers; SDL is not to turn mouse clicks into more of them.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "snek: cannot open a window (" << SDL_GetError()
              << "); use --headless to play without one\n";
    SDL_Quit();
    return 1;
  }
  Session s(e);
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without controllers the game plays on
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow("Snek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              hooks.size.width, hooks.size.height, flags);
  if (!s.window) {
    std::cerr << "snek: cannot open a window (" << SDL_GetError()
              << "); use --headless to play without one\n";
    return 1;
  }
  SDL_SetWindowMinimumSize(s.window, 320, 200);
  s.renderer =
      SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) {
    std::cerr << "snek: cannot draw in the window (" << SDL_GetError() << ")\n";
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(s.renderer, &info);
  const bool vsync = info.flags & SDL_RENDERER_PRESENTVSYNC;
  set_icon(s.window, e.content_dir());
  s.drawer = std::make_unique<Drawer>(s.renderer, DrawPaths::under(e.content_dir()));
  eng::DrawSystem::of(e).set_backend(s.drawer.get());
  eng::Display& display = eng::Display::of(e);
  display.set_screen(output_size(s.renderer));
  start_sound(s);
  if (int code = hooks.prepare ? hooks.prepare() : -1; code >= 0) return code;

  Controls controls(e);
  controls.open_controllers();
  bool help = false, held = false, quit = false;
  bool cursor = true;
  int quality_seen = display.quality_changes();
  s.drawer->set_quality(display.quality_level());
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  double shown = 0;  // seconds the game has been on screen, for the hint
  double paced = 0;  // a frame's own time (work and present), on average
  long long frames = 0;
  int code = 0;

  auto hold_game = [&](bool on) {
    if (on == held) return;
    held = on;
    if (on) controls.release_all();
    if (s.mixer) s.mixer->hold(on || help);
    last = SDL_GetPerformanceCounter();
  };

  while (!quit) {
    SDL_Event ev;
    // Out of focus the game is not stepped; wait for events instead of spinning.
    bool have = (held || help) ? SDL_WaitEventTimeout(&ev, 100) : SDL_PollEvent(&ev);
    while (have) {
      int ww = 1, wh = 1;
      SDL_GetWindowSize(s.window, &ww, &wh);
      eng::ScreenInfo out = output_size(s.renderer);
      switch (ev.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
              ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
            hold_game(true);
          else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   ev.window.event == SDL_WINDOWEVENT_RESTORED)
            hold_game(false);
          break;
        default:
          if (held && (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN)) {
            hold_game(false);  // the touch that brings the game back is not a press
            break;
          }
          if (help) {
            // Over the controls panel the game takes no input; the keys that close the
            // panel close it, and nothing is left waiting for the game when it goes on.
            const bool closes = (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
                                 (ev.key.keysym.scancode == SDL_SCANCODE_F1 ||
                                  ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE)) ||
                                (ev.type == SDL_CONTROLLERBUTTONDOWN &&
                                 (ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ||
                                  ev.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
                                  ev.cbutton.button == SDL_CONTROLLER_BUTTON_B)) ||
                                ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN;
            if (closes) {
              help = false;
              if (s.mixer) s.mixer->hold(held);
              last = SDL_GetPerformanceCounter();
            } else if (ev.type == SDL_CONTROLLERDEVICEADDED ||
                       ev.type == SDL_CONTROLLERDEVICEREMOVED) {
              controls.handle(ev, out.width, out.height, ww, wh);
            }
            break;
          }
          switch (controls.handle(ev, out.width, out.height, ww, wh)) {
            case FrontAction::ToggleHelp:
              help = !help;
              if (help) controls.release_all();
              if (s.mixer) s.mixer->hold(help || held);
              last = SDL_GetPerformanceCounter();
              break;
            case FrontAction::ToggleFullscreen: {
              const bool fs = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
              SDL_SetWindowFullscreen(s.window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
              break;
            }
            case FrontAction::None:
              break;
          }
      }
      have = SDL_PollEvent(&ev);
    }
    if (quit) break;

    const eng::ScreenInfo out = output_size(s.renderer);
    if (held || help) {
      // The game stands still under the card: drawn from its state, not stepped.
      s.drawer->draw(eng::build_draw_list(e));
      s.drawer->draw_items(
          help ? help_overlay(out.width, out.height) : held_overlay(out.width, out.height),
          help ? Font::Body : Font::Game);
      SDL_RenderPresent(s.renderer);
      s.drawer->end_frame();
      continue;
    }

    display.set_screen(out);
    const Uint64 now = SDL_GetPerformanceCounter();
    float dt =
        frames == 0 ? 1.f / 60.f : static_cast<float>(static_cast<double>(now - last) / freq);
    last = now;
    dt = std::clamp(dt, 1e-4f, kMaxFrameTime);
    if (hooks.before_frame) {
      code = hooks.before_frame(e.unscaled_time());
      if (code >= 0) break;
    }
    e.request_draw();
    e.step(dt);
    ++frames;
    shown += dt;
    if (shown < 8) {
      s.drawer->draw_items(hint_overlay(out.width, out.height, std::min(1.0, (8 - shown) / 1.5)),
                           Font::Body);
    }
    SDL_RenderPresent(s.renderer);
    s.drawer->end_frame();
    controls.after_frame();

    if (display.cursor_visible() != cursor) {
      cursor = display.cursor_visible();
      SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    }
    if (display.quality_changes() != quality_seen) {
      quality_seen = display.quality_changes();
      s.drawer->set_quality(display.quality_level());
    }
    if (display.quit_requested()) quit = true;
    if (opt.frames >= 0 && frames >= opt.frames) quit = true;
    if (opt.seconds >= 0 && e.unscaled_time() >= opt.seconds - 1e-9) quit = true;
    // Without vsync (or with one that does not wait, as on a virtual display) the loop
    // would spin as fast as it can: hold it near 60 frames a second.
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
    paced = paced * 0.9 + 0.1 * spent;
    if (!vsync || paced < 0.004) {
      if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
  }
  if (code < 0) code = 0;
  if (!opt.screenshot.empty() && !capture(s, opt.screenshot) && code == 0) code = 1;
  return code;
}

}  // namespace app::sdl
