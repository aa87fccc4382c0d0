// The state digest behind --hash: what moves it, what does not, and the stored digest of
// one fixed run, so that a change which alters play is seen and made on purpose.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/state.h"
#include "platform/input/input.h"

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

// The snake crawls and turns for two seconds in the playground. If this fails after a
// change that means to alter play or the state (a new field, a new rule), put the digest
// it printed here and say why in the commit; if the change meant no such thing, it is a
// fault.
TEST(StateHash, FixedPlaygroundRunKeepsItsDigest) {
  constexpr const char* kDigest = "10b1718495ab339c";
  eng::Engine e(source_content(7));
  e.load_scene_now("playground");
  eng::Input& in = eng::Input::of(e);
  run_frames(e, 1);
  eng::InputControl* move = in.find_control("move");
  eng::InputControl* left = in.find_control("turn-left");
  ASSERT_TRUE(move && left);
  in.hold(*move, 0.f, 1.f);
  run_frames(e, 60);
  in.hold(*left, 0.f, 1.f);
  run_frames(e, 30);
  in.release(*left);
  run_frames(e, 30);
  EXPECT_EQ(eng::hash_text(eng::state_hash(e)), kDigest);
}

}  // namespace
