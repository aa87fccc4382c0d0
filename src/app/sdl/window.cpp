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
#include "app/sdl/prefs_panel.h"
#include "app/sdl/sound.h"
#include "platform/backend/display.h"
#include "platform/draw/draw_system.h"

namespace app::sdl {

namespace {

// What the window owns, let go in the right order whichever way the run ends.
struct Session {
  eng::Engine& engine;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Drawer> drawer;
  SdlMixer* mixer = nullptr;       // owned by the engine's audio system
  VolumeMixer* volumes = nullptr;  // the same, with the preferences' volumes over it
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
  auto volumes = std::make_unique<VolumeMixer>(std::move(mixer));
  s.volumes = volumes.get();
  audio.set_mixer(std::move(volumes));
}

// The desktop preferences: read once at start-up, saved whenever the panel or F11
// changes them. A broken file says so once and keeps the defaults until it is replaced.
struct Prefs {
  Preferences p;
  std::filesystem::path file = Preferences::default_file();
  bool save_failed = false;

  void load() {
    std::string problem;
    if (p.load(file, problem) == Preferences::LoadResult::Broken)
      std::cerr << "snek: " << file.string() << ": " << problem
                << "; the defaults stay until the preferences are saved again\n";
  }
  void save() {
    std::string err;
    if (p.save(file, err)) {
      save_failed = false;
    } else if (!save_failed) {
      save_failed = true;
      std::cerr << "snek: cannot save the preferences: " << err << "\n";
    }
  }
};

eng::ScreenInfo output_size(SDL_Renderer* r) {
  int w = 1, h = 1;
  SDL_GetRendererOutputSize(r, &w, &h);
  return {std::max(1, w), std::max(1, h)};
}

bool capture(Session& s, const std::string& file, const std::vector<eng::DrawItem>& over) {
  eng::ScreenInfo out = output_size(s.renderer);
  s.drawer->draw(eng::build_draw_list(s.engine));
  if (!over.empty()) s.drawer->draw_items(over, Font::Body);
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

// One window's run: set up, then a loop of events, a frame (or a still picture while the
// game is held out of focus or under the controls or preferences panel), and pacing.
class WindowLoop {
 public:
  WindowLoop(eng::Engine& e, const WindowRun& hooks) : e_(e), hooks_(hooks), s_(e) {}

  int run() {
    if (int code = open(); code >= 0) return code;
    start_play();
    while (!quit_) {
      pump_events();
      if (quit_) break;
      if (standing_still()) {
        draw_still_frame();
        continue;
      }
      const Uint64 start = SDL_GetPerformanceCounter();
      if (!step_game(start)) break;
      present_frame();
      follow_display();
      check_the_end();
      pace(start);
    }
    return finish();
  }

 private:
  // -1 when the window, its drawing, its sound and the scene are in place, else the exit
  // code.
  int open() {
    // Touches are handled as fingers; SDL is not to turn mouse clicks into more of them.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::cerr << "snek: cannot open a window (" << SDL_GetError()
                << "); use --headless to play without one\n";
      return 1;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without controllers the game plays on
    prefs_.load();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hooks_.fullscreen || (prefs_.p.fullscreen && !hooks_.windowed))
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s_.window = SDL_CreateWindow("Snek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 hooks_.size.width, hooks_.size.height, flags);
    if (!s_.window) {
      std::cerr << "snek: cannot open a window (" << SDL_GetError()
                << "); use --headless to play without one\n";
      return 1;
    }
    SDL_SetWindowMinimumSize(s_.window, 320, 200);
    if (!open_renderer()) return 1;
    set_icon(s_.window, e_.content_dir());
    s_.drawer = std::make_unique<Drawer>(s_.renderer, DrawPaths::under(e_.content_dir()));
    eng::DrawSystem::of(e_).set_backend(s_.drawer.get());
    display().set_screen(output_size(s_.renderer));
    start_sound(s_);
    apply_sound();
    apply_touch();
    return hooks_.prepare ? hooks_.prepare() : -1;
  }

  bool open_renderer() {
    s_.renderer =
        SDL_CreateRenderer(s_.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s_.renderer) s_.renderer = SDL_CreateRenderer(s_.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s_.renderer) {
      std::cerr << "snek: cannot draw in the window (" << SDL_GetError() << ")\n";
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s_.renderer, &info);
    vsync_ = info.flags & SDL_RENDERER_PRESENTVSYNC;
    return true;
  }

  void start_play() {
    controls_ = std::make_unique<Controls>(e_);
    controls_->open_controllers();
    bind_controls();
    quality_seen_ = display().quality_changes();
    s_.drawer->set_quality(display().quality_level());
    freq_ = SDL_GetPerformanceFrequency();
    last_ = SDL_GetPerformanceCounter();
  }

  // ---- events ----------------------------------------------------------------------

  void pump_events() {
    SDL_Event ev;
    // Out of focus the game is not stepped; wait for events instead of spinning.
    bool have = standing_still() ? SDL_WaitEventTimeout(&ev, 100) : SDL_PollEvent(&ev);
    while (have) {
      on_event(ev);
      have = SDL_PollEvent(&ev);
    }
  }

  void on_event(const SDL_Event& ev) {
    if (ev.type == SDL_FINGERDOWN) note_touch();
    if (ev.type == SDL_QUIT)
      quit_ = true;
    else if (ev.type == SDL_WINDOWEVENT)
      on_window_event(ev.window.event);
    else if (prefs_open_ && !held_)
      on_event_under_prefs(ev);
    else if (held_ && (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN))
      hold_game(false);  // the touch that brings the game back is not a press
    else if (help_)
      on_event_under_help(ev);
    else
      on_game_event(ev);
  }

  void on_window_event(Uint8 what) {
    if (what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_MINIMIZED)
      hold_game(true);
    else if (what == SDL_WINDOWEVENT_FOCUS_GAINED || what == SDL_WINDOWEVENT_RESTORED)
      hold_game(false);
  }

  // Over the controls panel the game takes no input; the keys that close the panel close
  // it, and nothing is left waiting for the game when it goes on.
  void on_event_under_help(const SDL_Event& ev) {
    if (closes_help(ev))
      close_help();
    else if (ev.type == SDL_CONTROLLERDEVICEADDED || ev.type == SDL_CONTROLLERDEVICEREMOVED)
      hand_to_controls(ev);
  }

  static bool closes_help(const SDL_Event& ev) {
    if (ev.type == SDL_KEYDOWN)
      return !ev.key.repeat && (ev.key.keysym.scancode == SDL_SCANCODE_F1 ||
                                ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
    if (ev.type == SDL_CONTROLLERBUTTONDOWN)
      return ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ||
             ev.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
             ev.cbutton.button == SDL_CONTROLLER_BUTTON_B;
    return ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN;
  }

  void on_game_event(const SDL_Event& ev) {
    switch (hand_to_controls(ev)) {
      case FrontAction::ToggleHelp:
        open_or_close_help();
        break;
      case FrontAction::ToggleFullscreen:
        toggle_fullscreen();
        break;
      case FrontAction::SaveRecording:
        save_recording();
        break;
      case FrontAction::None:
        break;
    }
  }

  FrontAction hand_to_controls(const SDL_Event& ev) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(s_.window, &ww, &wh);
    const eng::ScreenInfo out = output_size(s_.renderer);
    return controls_->handle(ev, out.width, out.height, ww, wh);
  }

  // ---- pause and help ----------------------------------------------------------------

  bool standing_still() const { return held_ || help_ || prefs_open_; }

  void hold_game(bool on) {
    if (on == held_) return;
    held_ = on;
    if (on) controls_->release_all();
    hold_sound();
    last_ = SDL_GetPerformanceCounter();
  }

  void open_or_close_help() {
    help_ = !help_;
    if (help_) controls_->release_all();
    hold_sound();
    last_ = SDL_GetPerformanceCounter();
  }

  void close_help() {
    help_ = false;
    hold_sound();
    last_ = SDL_GetPerformanceCounter();
  }

  // The preferences panel keeps the sound going, so a volume is heard as it changes.
  void hold_sound() {
    if (s_.mixer) s_.mixer->hold(held_ || help_);
  }

  void toggle_fullscreen() {
    const bool fs = SDL_GetWindowFlags(s_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(s_.window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    prefs_.p.fullscreen = !fs;
    prefs_.save();
  }

  // The game stands still under the card: drawn from its state, not stepped.
  void draw_still_frame() {
    const eng::ScreenInfo out = output_size(s_.renderer);
    s_.drawer->draw(eng::build_draw_list(e_));
    s_.drawer->draw_items(still_overlay(out), held_ ? Font::Game : Font::Body);
    SDL_RenderPresent(s_.renderer);
    s_.drawer->end_frame();
    count_still_time();
  }

  std::vector<eng::DrawItem> still_overlay(eng::ScreenInfo out) const {
    if (held_) return held_overlay(out.width, out.height);
    if (help_) return help_overlay(out.width, out.height);
    return panel_.draw(out.width, out.height);
  }

  // A run with a limit still ends while the game stands under a panel.
  void count_still_time() {
    still_time_ += 1.0 / 60;
    if (hooks_.seconds >= 0 && e_.unscaled_time() + still_time_ >= hooks_.seconds - 1e-9)
      quit_ = true;
  }

  // ---- preferences -------------------------------------------------------------------

  void apply_sound() {
    if (s_.volumes) s_.volumes->set_levels(prefs_.p.music, prefs_.p.effects);
  }

  void apply_touch() {
    const Preferences::Touch t = prefs_.p.touch;
    const bool touch_screen = SDL_GetNumTouchDevices() > 0;
    display().set_touch_controls_shown(
        t == Preferences::Touch::Shown ||
        (t == Preferences::Touch::Auto && (touch_screen || touched_)));
  }

  // The on-screen controls come out at the first touch.
  void note_touch() {
    if (touched_) return;
    touched_ = true;
    apply_touch();
  }

  void bind_controls() {
    for (const std::string& u : controls_->set_bindings(prefs_.p.keys, prefs_.p.buttons))
      std::cerr << "snek: " << prefs_.file.string() << ": unknown " << u << "; it stays unbound\n";
  }

  void open_prefs_if_asked() {
    if (display().take_panel_request() != "preferences") return;
    prefs_open_ = true;
    panel_.open();
    controls_->release_all();
  }

  void on_event_under_prefs(const SDL_Event& ev) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(s_.window, &ww, &wh);
    const eng::ScreenInfo out = output_size(s_.renderer);
    const float px = ww > 0 ? static_cast<float>(out.width) / ww : 1.f;
    const float py = wh > 0 ? static_cast<float>(out.height) / wh : 1.f;
    switch (panel_.handle(ev, out.width, out.height, px, py)) {
      case PrefsPanel::Result::Changed:
        apply_changed_prefs();
        break;
      case PrefsPanel::Result::Closed:
        prefs_open_ = false;
        last_ = SDL_GetPerformanceCounter();
        break;
      case PrefsPanel::Result::None:
        break;
    }
  }

  void apply_changed_prefs() {
    apply_sound();
    apply_touch();
    controls_->set_bindings(prefs_.p.keys, prefs_.p.buttons);
    const bool fs = SDL_GetWindowFlags(s_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (fs != prefs_.p.fullscreen)
      SDL_SetWindowFullscreen(s_.window, prefs_.p.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    prefs_.save();
  }

  // ---- a frame -------------------------------------------------------------------------

  // False when the input script or the bot ends the run. The game goes on in steps of the
  // fixed frame time, as many as the real time since the last picture holds; the picture
  // is of the last one.
  bool step_game(Uint64 start) {
    out_ = output_size(s_.renderer);
    display().set_screen(out_);
    const float fixed = static_cast<float>(hooks_.fixed_dt);
    owed_ += std::clamp(frame_time(start), 0.f, kMaxFrameTime);
    int steps = 0;
    bool drawn = false;
    // A stalled frame owes several steps; the run's end (its frames or seconds) comes first.
    while (owed_ >= fixed * 0.999f && steps < kMaxSteps && !at_the_end()) {
      owed_ -= fixed;
      ++steps;
      drawn = owed_ < fixed * 0.999f || steps == kMaxSteps;
      if (!step_once(fixed, drawn)) return false;
    }
    if (steps == kMaxSteps) owed_ = 0;
    if (!drawn) s_.drawer->draw(eng::build_draw_list(e_));  // faster than the game, or its end
    return true;
  }

  bool step_once(float dt, bool last) {
    if (hooks_.before_frame) {
      code_ = hooks_.before_frame(static_cast<double>(e_.frame()) * hooks_.fixed_dt);
      if (code_ >= 0) return false;
    }
    if (last) e_.request_draw();
    e_.step(dt);
    ++frames_;
    shown_ += dt;
    if (hooks_.after_frame) {
      code_ = hooks_.after_frame();
      if (code_ >= 0) return false;
    }
    return true;
  }

  float frame_time(Uint64 start) {
    const float dt = frames_ == 0
                         ? static_cast<float>(hooks_.fixed_dt)
                         : static_cast<float>(static_cast<double>(start - last_) / freq_);
    last_ = start;
    return dt;
  }

  void save_recording() {
    note_ = hooks_.save_recording ? hooks_.save_recording() : "Nothing is being recorded";
    note_until_ = shown_ + 5;
  }

  void present_frame() {
    // The hint fades out over the game's first seconds on screen.
    if (shown_ < 8) {
      s_.drawer->draw_items(
          hint_overlay(out_.width, out_.height, std::min(1.0, (8 - shown_) / 1.5)), Font::Body);
    }
    if (shown_ < note_until_) {
      const float a = static_cast<float>(std::min(1.0, (note_until_ - shown_) / 1.0));
      s_.drawer->draw_items(note_overlay(out_.width, out_.height, note_, a), Font::Body);
    }
    SDL_RenderPresent(s_.renderer);
    s_.drawer->end_frame();
    controls_->after_frame();
  }

  // What the game asked of the display this frame: the cursor, the quality level, the
  // preferences panel.
  void follow_display() {
    eng::Display& d = display();
    if (d.cursor_visible() != cursor_) {
      cursor_ = d.cursor_visible();
      SDL_ShowCursor(cursor_ ? SDL_ENABLE : SDL_DISABLE);
    }
    if (d.quality_changes() != quality_seen_) {
      quality_seen_ = d.quality_changes();
      s_.drawer->set_quality(d.quality_level());
    }
    open_prefs_if_asked();
  }

  void check_the_end() {
    if (display().quit_requested() || at_the_end()) quit_ = true;
  }

  // The frames or the seconds the run was given are played.
  bool at_the_end() const {
    return (hooks_.frames >= 0 && frames_ >= hooks_.frames) ||
           (hooks_.seconds >= 0 && e_.unscaled_time() >= hooks_.seconds - 1e-9);
  }

  // Without vsync (or with one that does not wait, as on a virtual display) the loop would
  // spin as fast as it can: hold it near 60 frames a second.
  void pace(Uint64 start) {
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq_;
    paced_ = paced_ * 0.9 + 0.1 * spent;
    if (!vsync_ || paced_ < 0.004) {
      if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
  }

  int finish() {
    int code = code_ < 0 ? 0 : code_;
    std::vector<eng::DrawItem> over;
    if (prefs_open_) over = panel_.draw(output_size(s_.renderer).width, output_size(s_.renderer).height);
    if (!hooks_.screenshot.empty() && !capture(s_, hooks_.screenshot, over) && code == 0) code = 1;
    return code;
  }

  eng::Display& display() { return eng::Display::of(e_); }

  eng::Engine& e_;
  const WindowRun& hooks_;
  Session s_;
  std::unique_ptr<Controls> controls_;
  Prefs prefs_;
  PrefsPanel panel_{prefs_.p};
  bool prefs_open_ = false;
  bool touched_ = false;   // a finger has come down in this run
  double still_time_ = 0;  // seconds spent under a panel or card, for --seconds
  bool vsync_ = false;
  bool help_ = false, held_ = false, quit_ = false;
  bool cursor_ = true;
  int quality_seen_ = 0;
  Uint64 freq_ = 1;
  Uint64 last_ = 0;
  double shown_ = 0;  // seconds the game has been on screen, for the hint
  double paced_ = 0;  // a frame's own time (work and present), on average
  long long frames_ = 0;
  float owed_ = 0;         // real time not yet stepped
  std::string note_;       // the last word on a saved recording
  double note_until_ = 0;  // shown until the game has been on screen this long
  static constexpr int kMaxSteps = 4;
  eng::ScreenInfo out_;  // the drawing surface this frame
  int code_ = -1;        // the input script's exit code, once it ends the run
};

}  // namespace

int run_window(eng::Engine& e, const WindowRun& hooks) { return WindowLoop(e, hooks).run(); }

}  // namespace app::sdl
