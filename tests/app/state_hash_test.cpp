// The state digest behind --hash: what moves it, what does not, and the stored digest of
// one fixed run, so that a change which alters play is seen and made on purpose.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/state.h"

namespace {

eng::Engine::Config source_content(uint64_t seed = 1) {
  eng::Engine::Config c;
  c.content_dir = SNEK_SOURCE_DIR;
  c.seed = seed;
  return c;
}

void run_frames(eng::Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.step(1.f / 60);
}

TEST(StateHash, MovesWithFieldsRandomDrawsAndRoutinesOnly) {
  eng::Engine e(source_content());
  e.load_scene_now("lifecycle");
  run_frames(e, 10);
  const uint64_t h0 = eng::state_hash(e);
  EXPECT_EQ(h0, eng::state_hash(e)) << "taking the digest changed the state";

  // A field set and set back: the digest is of the content, not of the history.
  ASSERT_EQ(eng::apply_set(e, "/Switcher:LifecycleProbe.toggleEvery", "0.25"), "");
  const uint64_t changed = eng::state_hash(e);
  EXPECT_NE(h0, changed);
  ASSERT_EQ(eng::apply_set(e, "/Switcher:LifecycleProbe.toggleEvery", "1"), "");
  EXPECT_EQ(h0, eng::state_hash(e));

  (void)e.random_range(0, 100);
  const uint64_t drawn = eng::state_hash(e);
  EXPECT_NE(h0, drawn) << "the random generator's state is not in the digest";

  // Stopping the probe's routine changes what the next frames do.
  eng::Engine f(source_content());
  f.load_scene_now("lifecycle");
  run_frames(f, 10);
  (void)f.random_range(0, 100);
  ASSERT_EQ(eng::state_hash(f), drawn) << "two engines run alike hash alike";
  for (eng::Component* c : f.components_of_type("LifecycleProbe")) c->stop_all_routines();
  EXPECT_NE(eng::state_hash(f), drawn) << "routines are not in the digest";
}

TEST(StateHash, HashTextIsSixteenHexDigits) {
  EXPECT_EQ(eng::hash_text(0), "0000000000000000");
  EXPECT_EQ(eng::hash_text(0xfedcba9876543210ull), "fedcba9876543210");
}

// A fixed run of the engine's own fixture scene: objects switched on and off by routines,
// one destroyed after a delay, random draws. If this fails after a change that means to
// alter how a frame runs or what the state holds, put the digest it printed here and say
// why in the commit; if the change meant no such thing, it is a fault. (The game scenes
// are checked by the replay test, which compares runs with each other.)
TEST(StateHash, FixedFixtureRunKeepsItsDigest) {
  constexpr const char* kDigest = "23b756d7ff653d9d";
  eng::Engine e(source_content(7));
  e.load_scene_now("lifecycle");
  ASSERT_EQ(eng::apply_set(e, "/Switcher:LifecycleProbe.toggleEvery", "0.3"), "");
  for (int i = 0; i < 240; ++i) {
    if (i % 40 == 0) (void)e.random_range(0, 1000);
    e.step(1.f / 60);
  }
  EXPECT_EQ(eng::hash_text(eng::state_hash(e)), kDigest);
}

}  // namespace
