// One whole engine step (frame ticks, routines, the contact pass) of a meadow with 100
// counted creatures awake (20 each of mice, birds, bunnies, boars and foxes) and 150
// ambient ones (50 each of butterflies, bees and lizards), made from the game's own
// prefabs with their sight areas, grab controllers and sleep anchors, the five scent
// pools, a view area over all of them and an idle snake head in the middle.
//
//   BM_CreatureFrame/1   that meadow
//   BM_CreatureFrame/4   four times the creatures (and pool sizes) at the same spacing, so
//                        on four times the area: the cost should grow about four times
//
// The scene first runs 45 s of game time, so that the scent marks have built up to
// nearly their steady number (a mark lives 50 s); the frames measured come after.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "game/creatures/boar.h"
#include "game/creatures/bun.h"
#include "game/creatures/mouse.h"
#include "game/population/object_pooler.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace {

namespace fs = std::filesystem;

fs::path content() {
  if (const char* c = std::getenv("SNEK_CONTENT"); c && *c) return c;
  return fs::path(__FILE__).parent_path().parent_path();
}

eng::Json scene(int times) {
  using eng::Json;
  Json objects = Json::array();
  objects.push_back({{"name", "Spawner"}, {"components", {{{"type", "EnemySpawns"}}}}});
  Json audio = {{"type", "AudioManager"}};
  Json sources = Json::array();
  for (const char* k : {"Mouse", "Birb", "Boar", "Fox", "Bun"}) {
    Json refs = Json::array();
    for (int i = 0; i < 3; ++i) {
      std::string n = std::string(k) + "As" + std::to_string(i);
      sources.push_back({{"name", n}, {"components", {{{"type", "AudioSource"}}}}});
      refs.push_back(n + ":AudioSource");
    }
    audio[std::string(k) + "As"] = refs;
  }
  audio["MouseSo"] = {"mouse_call", "mouse_eaten"};
  audio["BirbSo"] = {"bird_call", "bird_flee"};
  audio["BoarSo"] = {"boar_call", "boar_notice", "boar_attack"};
  audio["FoxSo"] = {"fox_notice", "fox_attack"};
  audio["BunSo"] = {"bunny_call"};
  objects.push_back({{"name", "Audio"}, {"components", {audio}}, {"children", sources}});

  Json pools = Json::array();
  const char* kinds[][2] = {{"ObjectPooler", "scent_mouse"},
                            {"ObjectPooler1", "scent_bird"},
                            {"ObjectPooler2", "scent_bunny"},
                            {"ObjectPooler3", "scent_spare"},
                            {"ObjectPooler4", "scent_boar"}};
  for (auto& k : kinds)
    pools.push_back({{"name", k[1]},
                     {"components",
                      {{{"type", k[0]},
                        {"objectToPool", std::string("prefab:") + k[1]},
                        {"amountToPool", 200 * times}}}}});
  objects.push_back({{"name", "Pools"}, {"children", pools}});

  // The whole field in view, so that nothing goes to sleep.
  objects.push_back(
      {{"name", "View"},
       {"tag", "ScreenS"},
       {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {4000, 4000}}}}}});
  objects.push_back({{"name", "Head"},
                     {"tag", "Sneek"},
                     {"components",
                      {{{"type", "SnekHead"}, {"tutorial", true}},
                       {{"type", "CircleCollider2D"}, {"radius", 0.5}}}}});

  // 250 creatures per time on a square grid (16 x 16 once), 9 units apart, kinds
  // interleaved.
  const int side = static_cast<int>(std::lround(16 * std::sqrt(times)));
  const char* order[] = {"mouse", "butterfly", "bird", "bee", "bunny", "lizard",
                         "boar",  "butterfly", "fox",  "bee", "lizard"};
  int counted[5] = {}, ambient[3] = {};
  Json creatures = Json::array();
  int n = 0;
  for (int i = 0; n < 250 * times; ++i) {
    std::string kind = order[i % (sizeof order / sizeof *order)];
    int* left = nullptr;
    if (kind == "mouse") left = &counted[0];
    if (kind == "bird") left = &counted[1];
    if (kind == "bunny") left = &counted[2];
    if (kind == "boar") left = &counted[3];
    if (kind == "fox") left = &counted[4];
    if (kind == "butterfly") left = &ambient[0];
    if (kind == "bee") left = &ambient[1];
    if (kind == "lizard") left = &ambient[2];
    const int cap = ((left >= counted && left < counted + 5) ? 20 : 50) * times;
    if (*left >= cap) continue;
    ++*left;
    const float mid = (side - 1) / 2.f;
    const float x = (n % side - mid) * 9, y = (n / side - mid) * 9;
    creatures.push_back({{"prefab", kind}, {"name", kind}, {"position", {x, y}}});
    ++n;
  }
  objects.push_back({{"name", "Creatures"}, {"children", creatures}});
  return {{"objects", objects}};
}

void BM_CreatureFrame(benchmark::State& state) {
  eng::Engine e(eng::Engine::Config{content(), {}, 1});
  const int times = static_cast<int>(state.range(0));
  e.load_scene_json("bench", scene(times));
  const float dt = 1.f / 60;
  for (int i = 0; i < 45 * 60; ++i) e.step(dt);
  int awake = 0;
  for (auto* c : e.find_all<game::Mouse>()) awake += c->is_active_and_enabled();
  for (auto* c : e.find_all<game::Bun>()) awake += c->is_active_and_enabled();
  for (auto* c : e.find_all<game::Boar>()) awake += c->is_active_and_enabled();
  if (awake != 100 * times) state.SkipWithError("not every counted creature is awake");

  for (auto _ : state) e.step(dt);

  int marks = 0;
  auto count = [&](auto& list) {
    for (auto& m : list) marks += m && m->active_self();
  };
  count(game::ObjectPooler::SharedInstance->pooledObjects);
  count(game::ObjectPooler1::SharedInstance->pooledObjects);
  count(game::ObjectPooler2::SharedInstance->pooledObjects);
  count(game::ObjectPooler4::SharedInstance->pooledObjects);
  state.counters["counted_awake"] = awake;
  state.counters["marks"] = marks;
  state.counters["routines"] = static_cast<double>(e.routine_count());
  state.counters["contacts"] = static_cast<double>(e.system<eng::Physics2D>().contact_count());
  state.counters["colliders"] = static_cast<double>(e.system<eng::Physics2D>().collider_count());
}
// 5 s of frames after the warm-up: marks start fading, and so being reused, at 50 s.
BENCHMARK(BM_CreatureFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
