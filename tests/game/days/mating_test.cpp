// The mate, from her prefab: she wanders in loops, stands while the player is near and
// picks the loop up again when he leaves, and mates once: twenty seconds of both heads
// circling together, then hearts, offspring, the goal's count, and she leaves for good.
#include <gtest/gtest.h>

#include "game/audio/audio_manager.h"
#include "game/days/mating.h"
#include "game/run/co_stuff.h"
#include "game/scoring/goals.h"
#include "game/snake/snek_head.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace {

using eng::Vec3;

// The fixture puts a mate from the prefab into an engine with a run, goals, audio and a player
// head parked far away. Tests steer her by moving the player beside her and setting the interact
// flag, then step time and read her head, her mating area and the run's counts.
struct Mate : ::testing::Test {
  eng::Engine e{eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1}};
  eng::GameObject* mate = nullptr;
  eng::GameObject* her = nullptr;
  game::SnekHead1* sh1 = nullptr;
  game::MatingInitiate* mi = nullptr;
  eng::GameObject* player = nullptr;
  game::SnekHead* sh = nullptr;
  game::CoStuff* cs = nullptr;
  game::Goals* goals = nullptr;
  game::AudioManager* am = nullptr;

  void SetUp() override {
    // The static handles are cleared before the new components are created, so none still refers
    // to an earlier test's world.
    game::SnekHead::sh = nullptr;
    game::CoStuff::cs = nullptr;
    game::Goals::gols = nullptr;
    game::AudioManager::am = nullptr;
    cs = e.create_object("Run")->add_component<game::CoStuff>();
    cs->Daystuff.assign(200, 0);
    goals = e.create_object("Goals")->add_component<game::Goals>();
    auto* a = e.create_object("Audio");
    a->set_active(false);
    am = a->add_component<game::AudioManager>();
    am->MusicAs = source(a, {"music_loop", 64}, true);
    am->loveAs = source(a, {"love", 2});
    a->set_active(true);
    // The music has to be playing beforehand, or its pause and its return during the mating could
    // not be seen.
    am->MusicAs->Play();

    // An inert player head: only its place, its tag and the interact flag count here.
    player = e.create_object("Head");
    player->set_tag("Sneek");
    player->set_active(false);
    player->set_position({60, 60, 0});
    sh = player->add_component<game::SnekHead>();
    sh->tutorial = true;
    auto* c = player->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 0.55f;
    player->set_active(true);

    mate = e.instantiate(e.prefab("mate"), {0, 0, 0}, {});
    her = mate->find_child("Head");
    sh1 = her->get_component<game::SnekHead1>();
    mi = her->find_child("Area")->get_component<game::MatingInitiate>();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers without checking them.
    ASSERT_TRUE(sh1 && mi);
  }
  eng::AudioSource* source(eng::GameObject* parent, eng::AudioClip clip, bool loop = false) {
    auto* s = e.create_object("Source", parent)->add_component<eng::AudioSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
  }
  // Adding 0.5 before the cast rounds to the nearest frame. A product that comes out just under 42
  // still gives 42 steps, not 41.
  void run_for(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) e.step(1.f / 60);
  }
  // The offset follows her own right side, so the player is 1.5 away whichever way she faces.
  void near_her() { player->set_position(her->position() + her->right() * 1.5f); }
  float heading() const { return her->euler_angles().z; }
};

TEST_F(Mate, SheWandersStandsWhileThePlayerIsNearAndTakesUpHerLoopAgain) {
  run_for(0.5);
  EXPECT_FALSE(sh1->turning) << "the loop begins with a straight second";
  EXPECT_NEAR(heading(), 0, 1e-3);
  EXPECT_GT(her->position().y, 2);
  // This brings the time to 1.5 seconds, past the straight second and into the turn.
  run_for(1.0);
  EXPECT_TRUE(sh1->turning);

  near_her();
  run_for(0.1);
  EXPECT_TRUE(sh1->stop);
  EXPECT_TRUE(mi->canMate);
  EXPECT_TRUE(mi->mater->active_self()) << "the prompt shows";
  EXPECT_EQ(sh1->spawn, 0) << "her wander loop has ended";
  const Vec3 at = her->position();
  const float facing = heading();
  // Three seconds is longer than the straight part of her loop, so a loop still running would show
  // as movement or as a turn.
  run_for(3.0);
  EXPECT_NEAR((her->position() - at).length(), 0, 1e-3) << "she stands still";
  EXPECT_NEAR(heading(), facing, 1e-3);

  player->set_position({60, 60, 0});
  run_for(0.1);
  EXPECT_FALSE(sh1->stop);
  EXPECT_FALSE(mi->mater->active_self());
  // 0.1 + 0.7 is 0.8 seconds since the player left, still inside the new straight second. The 0.4
  // added below makes 1.2 and reaches the turn.
  run_for(0.7);
  EXPECT_FALSE(sh1->turning) << "the loop starts again with its straight second";
  // She sets off in the direction she stood in, not back at her first heading of 0.
  EXPECT_NEAR(heading(), facing, 1e-3);
  run_for(0.4);
  EXPECT_TRUE(sh1->turning);
}

TEST_F(Mate, TheyMateOnceForTwentySecondsAndSheLeaves) {
  run_for(0.2);
  near_her();
  run_for(0.1);
  sh->EInteract = true;
  run_for(0.1);
  // The flag is needed just to begin. The mating goes on for its full time after it is released.
  sh->EInteract = false;
  ASSERT_TRUE(mi->mating);
  EXPECT_EQ(player->parent(), mi->matepoint.get()) << "the player is held at her mate point";
  EXPECT_FALSE(mi->mater->active_self());
  EXPECT_FALSE(am->MusicAs->isPlaying()) << "the music is paused for the mating";

  // The two heads circle together: they stay side by side while both move round.
  const Vec3 her_start = her->position(), his_start = player->position();
  // The greatest distance is kept, not the last one, because a circling head can be back near its
  // start when the loop ends.
  float moved_her = 0, moved_his = 0;
  for (int s = 0; s < 18; ++s) {
    run_for(1.0);
    // The player came to 1.5 from her but is held at 1.1, the distance of the mate point.
    EXPECT_NEAR((player->position() - her->position()).length(), 1.1f, 0.05f);
    EXPECT_NEAR(player->euler_angles().z, her->euler_angles().z, 0.5f) << "turned with her";
    moved_her = std::max(moved_her, (her->position() - her_start).length());
    moved_his = std::max(moved_his, (player->position() - his_start).length());
  }
  EXPECT_GT(moved_her, 0.8f);
  EXPECT_GT(moved_his, 0.8f);
  EXPECT_EQ(cs->offspring, 0);

  run_for(3.2);  // to 21 s and a little more
  EXPECT_EQ(cs->offspring, 25);
  EXPECT_EQ(goals->matetimes, 1);
  EXPECT_TRUE(sh1->leave);
  EXPECT_FALSE(mi->mating);
  // Under her mate point the head would be destroyed along with her when she is removed.
  EXPECT_EQ(player->parent(), nullptr) << "the player's head is let go at the top of the scene";
  EXPECT_TRUE(am->MusicAs->isPlaying());
  EXPECT_TRUE(am->loveAs->isPlaying());
  bool hearts = false;
  // The hearts are looked for by name among the scene's top objects, so they must not be made as a
  // child of either snake.
  for (eng::GameObject* r : e.roots()) hearts |= r->name() == "hearts";
  EXPECT_TRUE(hearts);

  // She cannot mate again: near her while she leaves, no stop, no prompt, no mating.
  near_her();
  sh->EInteract = true;
  run_for(0.2);
  EXPECT_FALSE(mi->mating);
  EXPECT_FALSE(sh1->stop);
  EXPECT_FALSE(mi->mater->active_self());
  EXPECT_EQ(cs->offspring, 25);

  // The reference is taken while she still exists and turns false when the whole mate is
  // destroyed.
  eng::Ref<eng::GameObject> whole = mate;
  run_for(5.0);
  EXPECT_FALSE(whole) << "removed five seconds after she began to leave";
}

}  // namespace
