// Building one frame's draw list: a world of sprite renderers (most outside the view, as
// on the game's map) under the HUD, and the pointer routing of a frame with two fingers.
#include <benchmark/benchmark.h>

#include "platform/backend/display.h"
#include "platform/draw/draw_system.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {

// Times build_draw_list over a generated scene. build_world sets up the screen, the camera, the
// given number of rotated sprites and a canvas with 40 elements; BM_BuildDrawList then builds the
// list repeatedly without stepping the engine, so the scene stays the same between iterations.
void build_world(eng::Engine& e, int sprites) {
  eng::Display::of(e).set_screen({2340, 1080});
  auto* cam = e.create_object("Camera");
  cam->set_tag("MainCamera");
  cam->set_position({0, 0, -10});
  cam->add_component<eng::Camera>()->orthographicSize = 8;
  uint32_t s = 12345;
  // The fixed seed gives the same world on each run. Unsigned arithmetic wraps at 2^32, and the
  // shift drops the low 8 bits, which repeat in short cycles in such a generator.
  auto rnd = [&] { return (s = s * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < sprites; ++i) {
    auto* g = e.create_object("S");
    g->set_position({float(rnd() % 400) - 200, float(rnd() % 400) - 200, 0});
    g->set_local_rotation(eng::Quat::z_rotation(float(rnd() % 360)));
    auto* r = g->add_component<eng::SpriteRenderer>();
    r->sprite = "grass";
    r->sortingOrder = int(rnd() % 8);
  }
  auto* hud = e.create_object("HUD");
  hud->add_component<eng::CanvasScaler>()->matchWidthOrHeight = 0.5f;
  hud->add_component<eng::Canvas>();
  for (int i = 0; i < 40; ++i) {
    auto* g = e.create_object("E", hud);
    auto* rt = g->add_component<eng::RectTransform>();
    // Spreads the elements over 5 columns and 8 rows, from 0 to 1 both ways: i = 7 lands at 2/4
    // and 1/7, i = 39 at 1 and 1.
    rt->anchorMin = rt->anchorMax = {float(i % 5) / 4, float(i / 5) / 7};
    rt->sizeDelta = {120, 30};
    if (i % 2)
      g->add_component<eng::Image>()->set_fill_amount(0.5f);
    else
      g->add_component<eng::Text>()->text = "label";
  }
}

void BM_BuildDrawList(benchmark::State& st) {
  eng::Engine e;
  build_world(e, static_cast<int>(st.range(0)));
  size_t n = 0;
  for (auto _ : st) {
    auto list = eng::build_draw_list(e);
    n = list.items.size();
    benchmark::DoNotOptimize(list);
  }
  st.counters["drawn"] = static_cast<double>(n);
  // The rate counts sprites created, not items drawn.
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_BuildDrawList)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
