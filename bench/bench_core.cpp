// One frame of the engine core: 10,000 ticking components, 10,000 routines waiting on
// game seconds and 1,000 routines resuming every frame.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"

namespace {

// Measures Engine::step with a crowd of components that add up frame times and coroutines that
// loop forever around a wait. BM_CoreFrame creates them all, takes one untimed step, then times
// the following ones.
struct Ticker : eng::Component {
  ENG_COMPONENT(Ticker)
  float acc = 0;
  void update() override { acc += engine().delta_time(); }
};

struct Waiter : eng::Component {
  ENG_COMPONENT(Waiter)
  int steps = 0;
  // Falls due only after about 60,000 steps of 1/60 s, so its cost is nearly all waiting.
  eng::Routine Long() {
    for (;;) {
      co_await eng::seconds(1000);
      ++steps;
    }
  }
  eng::Routine EveryFrame() {
    for (;;) {
      co_await eng::next_frame();
      ++steps;
    }
  }
};

void BM_CoreFrame(benchmark::State& state) {
  eng::Engine e;
  for (int i = 0; i < 10000; ++i) e.create_object("T")->add_component<Ticker>();
  for (int i = 0; i < 10000; ++i) {
    auto* w = e.create_object("W")->add_component<Waiter>();
    w->start_routine("Long", w->Long());
    // The first 1,000 Waiters run both routines, which makes 11,000 in total.
    if (i < 1000) w->start_routine("EveryFrame", w->EveryFrame());
  }
  e.step(1.f / 60);  // the starts
  for (auto _ : state) e.step(1.f / 60);
  state.counters["components"] = 20000;
  state.counters["routines"] = static_cast<double>(e.routine_count());
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
