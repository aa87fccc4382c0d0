// A whole run of the bot at full skill, headless, from the first frame of the game scene
// to its score screen (the twentieth day, or an earlier end): what `snek --headless
// --autoplay` does, without the process around it. One iteration is one run; the
// counters say how far it got, so a figure from a run that ended early is not mistaken
// for a whole one.
//
//   bench_bot_run [--benchmark_filter=BM_BotRun/6]   the argument is the seed
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/autoplay.h"
#include "platform/core/engine.h"
#include "platform/backend/display.h"

namespace {

namespace fs = std::filesystem;

fs::path content() {
  if (const char* c = std::getenv("SNEK_CONTENT"); c && *c) return c;
  return fs::path(__FILE__).parent_path().parent_path();
}

// Game seconds of the longest run the bench lets a bot play: far past twenty days.
constexpr double kMaxGameSeconds = 4.0 * 3600;

void BM_BotRun(benchmark::State& state) {
  const uint64_t seed = static_cast<uint64_t>(state.range(0));
  const fs::path data = fs::temp_directory_path() / ("snek-bench-bot-" + std::to_string(seed));
  double frames = 0, days = 0, game_seconds = 0, reached_score = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    eng::Engine e(eng::Engine::Config{content(), data, seed});
    eng::Display::of(e).set_screen({1280, 720});
    e.load_scene_now("game");
    app::Autoplay bot(1.0, seed);
    const float dt = 1.f / 60;
    const long long most = static_cast<long long>(kMaxGameSeconds / dt);
    long long k = 0;
    for (; k < most && !bot.finished(); ++k) {
      bot.before_frame(e);
      e.step(dt);
    }
    frames = static_cast<double>(k);
    game_seconds = e.unscaled_time();
    reached_score = bot.finished() ? 1 : 0;
    days = bot.day();
  }
  fs::remove_all(data);
  state.counters["days"] = days;
  state.counters["game_s"] = game_seconds;
  state.counters["frames"] = frames;
  state.counters["ended"] = reached_score;
}

}  // namespace

BENCHMARK(BM_BotRun)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
