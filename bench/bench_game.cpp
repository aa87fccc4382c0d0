// One whole engine step of the game scene as a run plays it: the population at its caps
// (100 counted and 150 ambient creatures made, those in the view awake, the rest
// asleep), every egg and scent point, the 25 regions watched, and the snake crawling
// and turning left for one second in every three.
//
// The scene first runs 80 s of game time with the snake crawling, so that the spawner
// has reached both caps; the frames measured come after.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "game/creatures/ambient.h"
#include "game/creatures/boar.h"
#include "game/creatures/bun.h"
#include "game/creatures/mouse.h"
#include "game/days/egg.h"
#include "game/population/a_enemies.h"
#include "game/population/enemy_spawns.h"
#include "game/population/scent_point.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics2d/physics2d.h"

namespace {

namespace fs = std::filesystem;

fs::path content() {
  if (const char* c = std::getenv("SNEK_CONTENT"); c && *c) return c;
  return fs::path(__FILE__).parent_path().parent_path();
}

// Crawls all the time and turns left for the first second of every three.
struct Crawl {
  eng::Engine& e;
  eng::InputControl* move;
  eng::InputControl* left;
  bool turning = false;
  explicit Crawl(eng::Engine& en)
      : e(en),
        move(eng::Input::of(en).find_control("move")),
        left(eng::Input::of(en).find_control("turn-left")) {
    move->script_hold(0, 1);
  }
  void step() {
    const bool turn = std::fmod(e.time(), 3.0) < 1.0;
    if (turn != turning) {
      if (turn)
        left->script_hold(0, 0);
      else
        left->script_release();
      turning = turn;
    }
    e.step(1.f / 60);
  }
};

template <class C>
int awake_of(eng::Engine& e) {
  int n = 0;
  for (auto* c : e.find_all<C>()) n += c->is_active_and_enabled();
  return n;
}

void BM_GameFrame(benchmark::State& state) {
  eng::Engine e(eng::Engine::Config{content(), {}, 1});
  e.load_scene_now("game");
  e.step(1.f / 60);
  Crawl crawl(e);
  for (int i = 0; i < 80 * 60; ++i) crawl.step();
  auto* es = game::EnemySpawns::es.get();
  if (!es || es->enemyamt < game::EnemySpawns::kCountedCap ||
      es->Namt < game::EnemySpawns::kAmbientCap)
    state.SkipWithError("the population is not at its caps");

  for (auto _ : state) crawl.step();

  const int counted = awake_of<game::Mouse>(e) + awake_of<game::Bun>(e) + awake_of<game::Boar>(e);
  const int ambient = awake_of<game::Butterfly>(e) + awake_of<game::Lizard>(e);
  int regions = 0;
  if (auto* w = e.find_first<game::AEnemies>())
    for (auto& r : w->squares) regions += r && r->active_self();
  state.counters["counted"] = es->enemyamt;
  state.counters["ambient_made"] = es->Namt;
  state.counters["awake"] = counted + ambient;
  state.counters["eggs"] = static_cast<double>(e.find_all<game::Egg>().size());
  state.counters["points"] = static_cast<double>(e.find_all<game::SPoint>().size());
  state.counters["live_regions"] = regions;
  state.counters["routines"] = static_cast<double>(e.routine_count());
  state.counters["colliders"] = static_cast<double>(e.system<eng::Physics2D>().collider_count());
  state.counters["contacts"] = static_cast<double>(e.system<eng::Physics2D>().contact_count());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
