// Drawing the game scene offscreen with SDL's software renderer, as a frame of the window
// or a screenshot does: building the draw list from the scene, then rendering it. The
// textures are made in the warm-up, so this is the steady cost of a frame. Target: under
// 5 ms a frame at 1280 x 720 on one core.
#include <benchmark/benchmark.h>

// A build without the SDL front end has nothing to measure here.
#ifdef SNEK_WINDOW

#include <SDL.h>

#include <filesystem>

#include "app/sdl/offscreen.h"
#include "platform/backend/display.h"
#include "platform/draw/draw_system.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(__FILE__).parent_path().parent_path();

std::string game_scene() {
  return std::filesystem::exists(kContent / "scenes" / "meadow.json") ? "meadow" : "playground";
}

void draw_scene(benchmark::State& st, int w, int h, bool build_only) {
  eng::Engine e(eng::Engine::Config{kContent, {}, 1});
  eng::Display::of(e).set_screen({w, h});
  std::string err;
  auto shot = app::sdl::Offscreen::create(w, h, app::sdl::DrawPaths::under(kContent), err);
  if (!shot) return st.SkipWithError(err.c_str());
  const std::string scene = game_scene();
  e.load_scene_now(scene);
  // A second of play, so the snake has crawled and every texture has been made.
  for (int i = 0; i < 60; ++i) e.step(1.f / 60);
  // Enough frames for steady tints to be baked into their textures.
  for (int i = 0; i < 30; ++i) {
    shot->drawer().draw(eng::build_draw_list(e));
    shot->drawer().end_frame();
  }
  SDL_RenderFlush(shot->drawer().renderer());
  size_t items = 0;
  for (auto _ : st) {
    eng::DrawList list = eng::build_draw_list(e);
    items = list.items.size();
    if (!build_only) {
      shot->drawer().draw(list);
      SDL_RenderFlush(shot->drawer().renderer());
      shot->drawer().end_frame();
    }
    benchmark::DoNotOptimize(list);
  }
  st.SetLabel(scene);
  st.counters["items"] = static_cast<double>(items);
}

void BM_DrawFrame_1280x720(benchmark::State& st) { draw_scene(st, 1280, 720, false); }
void BM_DrawFrame_2340x1080(benchmark::State& st) { draw_scene(st, 2340, 1080, false); }
void BM_BuildDrawList_1280x720(benchmark::State& st) { draw_scene(st, 1280, 720, true); }

BENCHMARK(BM_DrawFrame_1280x720)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_DrawFrame_2340x1080)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_BuildDrawList_1280x720)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

#endif  // SNEK_WINDOW

BENCHMARK_MAIN();
