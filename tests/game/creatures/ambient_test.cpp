// Butterflies, bees and lizards.
#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::Butterfly;
using game::Lizard;

using Ambient = CreatureWorld;

// Checks how lizards, bees and butterflies move, rest and are counted, by stepping frames and
// reading their timers and flags. The tests read the time left in a phase at its start, wait for
// the phase to change and compare the two. Lizards alternate between walking and resting, while
// butterflies go straight on to a new heading. Bees share one hum count in audio, so a bee that is
// switched off can free a place for another.
TEST_F(Ambient, ALizardWaitsForItsAnchorThenWalksAndRests) {
  Lizard* z = make<Lizard>("Lizard", {0, 0, 0});
  z->moveSpeed = 2;
  z->P = true;
  live(z);
  EXPECT_FALSE(z->enabled());
  EXPECT_TRUE(z->game_object().active_self()) << "disabled, not deactivated";
  EXPECT_EQ(spawns->Namt, 1);
  run_for(1.0);
  EXPECT_EQ(z->game_object().position(), Vec3{}) << "still until enabled";

  z->set_enabled(true);
  for (int round = 0; round < 2; ++round) {
    const float walk = z->patrolDuration - z->patrolTimer;
    EXPECT_TRUE(walk >= 1 && walk <= 7) << walk;
    Vec3 from = z->game_object().position();
    double took = until([&] { return z->I; }, 10);
    // The wait ends on whole frames, so it can miss the exact moment by about one; hence the
    // tolerance of one and a half.
    EXPECT_NEAR(took, walk, 1.5 * kDt);
    EXPECT_FALSE(z->P);
    // At a moveSpeed of 2 a straight walk covers twice its time: 3 seconds give 6 units.
    EXPECT_NEAR(Vec3::distance(from, z->game_object().position()), 2 * walk, 0.1f);
    frames(1);  // the walk's last frame also ran the first rest step
    EXPECT_FALSE(z->anim->GetBool("IsMoving"));
    const float rest = z->idleDuration - z->idleTimer;
    EXPECT_TRUE(z->idleDuration >= 1 && z->idleDuration <= 5) << z->idleDuration;
    from = z->game_object().position();
    took = until([&] { return z->P; }, 10);
    EXPECT_NEAR(took, rest, 1.5 * kDt);
    EXPECT_EQ(z->game_object().position(), from) << "rests in place";
    frames(1);
    EXPECT_TRUE(z->anim->GetBool("IsMoving"));
  }

  // A shielded lizard leaves its animator alone while it walks and rests.
  z->Shield = true;
  z->anim->SetBool("IsMoving", true);
  EXPECT_GE(until([&] { return z->I; }, 10), 0);
  // A rest lasts at least one second, so the lizard is still resting here, when one without a
  // shield would have set IsMoving to false.
  run_for(0.5);
  EXPECT_TRUE(z->anim->GetBool("IsMoving"));
}

TEST_F(Ambient, AtMostThreeBeesHumAndButterfliesNeverCount) {
  std::vector<Butterfly*> bees;
  for (int i = 0; i < 4; ++i) {
    Butterfly* b = make<Butterfly>("Bee", {i * 5.f, 0, 0});
    b->bee = true;
    bees.push_back(live(b));
  }
  Butterfly* fly = live(make<Butterfly>("Butterfly", {0, 9, 0}));
  EXPECT_EQ(audio->BeeHm, 3);
  EXPECT_EQ(spawns->Namt, 5);
  EXPECT_FALSE(bees[3]->AudioPlaying);
  EXPECT_FALSE(fly->AudioPlaying);

  bees[3]->set_enabled(false);
  EXPECT_EQ(audio->BeeHm, 3) << "an uncounted bee lowers nothing";
  fly->set_enabled(false);
  fly->set_enabled(true);
  EXPECT_EQ(audio->BeeHm, 3);
  bees[0]->set_enabled(false);
  EXPECT_EQ(audio->BeeHm, 2);
  bees[3]->set_enabled(true);
  EXPECT_EQ(audio->BeeHm, 3) << "a bee woken later takes the freed place";
}

TEST_F(Ambient, AButterflyNeverRests) {
  Butterfly* b = live(make<Butterfly>("Butterfly", {0, 0, 0}));
  b->moveSpeed = 3;
  frames(2);
  for (int turn = 0; turn < 3; ++turn) {
    const float left = b->patrolDuration - b->patrolTimer;
    b->Lrot = 0.5f;  // headings drawn are whole numbers
    frames(1);
    Vec3 from = b->game_object().position();
    // One kDt is added for the frame stepped after left was read. The distance below takes it off
    // again, because from was read after that frame.
    const double took = until([&] { return b->Lrot != 0.5f; }, 10) + kDt;
    EXPECT_NEAR(took, left, 1.5 * kDt) << "a new heading when its flight time is up";
    EXPECT_TRUE(b->patrolDuration >= 1 && b->patrolDuration <= 7) << b->patrolDuration;
    EXPECT_EQ(b->patrolTimer, 0.f);
    EXPECT_NEAR(Vec3::distance(from, b->game_object().position()), 3 * (took - kDt), 0.05f)
        << "flying all the while";
  }
}

}  // namespace
