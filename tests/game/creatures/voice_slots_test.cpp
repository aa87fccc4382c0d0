// The creature side of the sound slots: take on waking, release on sleeping, calls on
// the slot's own source, a fourth creature of a kind silent.
#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::AudioManager;

struct VoiceSlots : CreatureWorld {
  // The pointers to members tie a kind to its own counter, holder list and source list in the
  // AudioManager, so check() can run the same steps for each. All three must belong to the same
  // kind.
  template <class C, class H>
  struct Kind {
    const char* name;
    bool variant;  // bird or fox
    int AudioManager::*count;
    std::vector<eng::Ref<H>> AudioManager::*holders;
    std::vector<AudioManager::Source> AudioManager::*sources;
    const char* call;  // the clip of the call provoked below
  };

  // A flight for the prey, a bite for the boar and the fox.
  template <class C>
  void provoke(C* c) {
    // The target stands on the boar itself, so its distance is 0, well inside a MeleeRange of 1.
    // The fox comes this way too, being a Boar with a flag set.
    if constexpr (std::is_same_v<C, game::Boar>) {
      c->MeleeRange = 1;
      head_go->set_position(c->game_object().position());
      c->TargetE = head_go;
      frames(2);
      c->TargetE = nullptr;
    } else {
      c->FTarget = head_go;
      frames(1);
    }
  }

  template <class C, class H>
  void check(const Kind<C, H>& k) {
    SCOPED_TRACE(k.name);
    AudioManager& am = *audio;
    std::vector<C*> cs;
    for (int i = 0; i < 4; ++i) {
      C* c = make<C>(k.name, {i * 10.f, 0, 0});
      // The variant is settled before the first enable, because that already takes a slot, and
      // slots are counted per kind.
      if constexpr (std::is_same_v<C, game::Mouse>) c->bird = k.variant;
      if constexpr (std::is_same_v<C, game::Boar>) c->fox = k.variant;
      cs.push_back(live(c));
    }
    EXPECT_EQ(am.*k.count, 0) << "the slot taken by the first enable is given back";
    for (C* c : cs) wake(c);
    EXPECT_EQ(am.*k.count, 3);
    // Slots go out in waking order, so creature i holds index i in the holder list and in the
    // source list alike.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(cs[i]->AudioPlaying);
      EXPECT_EQ(cs[i]->WhichAp, i);
      EXPECT_EQ((am.*k.holders)[i].get(), cs[i]);
    }
    EXPECT_FALSE(cs[3]->AudioPlaying) << "a fourth of a kind stays silent";

    auto& src = am.*k.sources;
    // The fourth is provoked while all sources are still silent. After cs[2] has called, a playing
    // source would no longer prove anything about the fourth.
    provoke(cs[3]);
    for (auto& s : src) EXPECT_FALSE(s->isPlaying()) << "the fourth plays nothing";
    provoke(cs[2]);
    EXPECT_EQ(src[2]->clip.name, k.call);
    EXPECT_TRUE(src[2]->isPlaying());

    // The middle holder sleeps first: the count falls from 3 to 2 and entry 1 is emptied in place.
    cs[1]->game_object().set_active(false);
    EXPECT_EQ(am.*k.count, 2);
    EXPECT_FALSE((am.*k.holders)[1]);
    EXPECT_FALSE(cs[1]->AudioPlaying);
    EXPECT_FALSE(cs[3]->AudioPlaying) << "a freed slot is not handed to a creature already up";
    e.destroy(&cs[0]->game_object());
    // No frame runs after the destroy, so the release has to happen within that call.
    EXPECT_EQ(am.*k.count, 1) << "destroying a holder releases its slot";
    EXPECT_FALSE((am.*k.holders)[0]);
    for (C* c : cs) e.destroy(&c->game_object());
    // Only cs[2] still held a slot here. cs[0] and cs[1] had already given theirs back, so the
    // count must end at 0 and not below it.
    EXPECT_EQ(am.*k.count, 0);
    frames(1);
  }
};

TEST_F(VoiceSlots, ThreePerKindTakenOnWakingAndGivenBackOnSleeping) {
  using M = game::Mouse;
  using Bo = game::Boar;
  check(Kind<M, game::VoiceHolder>{"mouse", false, &AudioManager::MouseHm, &AudioManager::cmice,
                   &AudioManager::MouseAs, "mouse_call"});
  check(Kind<M, game::VoiceHolder>{"bird", true, &AudioManager::BirbHm, &AudioManager::cbirb, &AudioManager::BirbAs,
                   "bird_flee"});
  check(Kind<game::Bun, game::VoiceHolder>{"bunny", false, &AudioManager::BunHm, &AudioManager::cbun,
                                   &AudioManager::BunAs, "bunny_call"});
  check(Kind<Bo, game::VoiceHolder>{"boar", false, &AudioManager::BoarHm, &AudioManager::cboar,
                     &AudioManager::BoarAs, "boar_attack"});
  check(Kind<Bo, game::VoiceHolder>{"fox", true, &AudioManager::FoxHm, &AudioManager::cfox, &AudioManager::FoxAs,
                     "fox_attack"});
}

TEST_F(VoiceSlots, ABirdOutsideThePopulationStillCallsAMouseDoesNot) {
  for (bool bird : {false, true}) {
    game::Mouse* m = make<game::Mouse>("Toot", {0, 0, 0});
    m->toot = true;
    m->bird = bird;
    live(m);
    wake(m);
    // With toot set on both, bird alone decides: the bird takes a slot and the mouse takes none.
    EXPECT_EQ(m->AudioPlaying, bird);
    EXPECT_EQ(audio->MouseHm, 0);
    EXPECT_EQ(audio->BirbHm, bird ? 1 : 0);
    e.destroy(&m->game_object());
  }
  EXPECT_EQ(spawns->enemyamt, 0) << "not counted";
}

// Authored lists shorter than three: the slot is still held, but nothing is written or
// played past the end of a list.
TEST_F(VoiceSlots, ShortListsAreNeverIndexedPastTheirEnd) {
  // Two entries leave indexes 0 and 1, while the third mouse is given slot 2.
  audio->MouseAs.resize(2);
  audio->cmice.resize(2);
  audio->BirbSo.resize(1);  // no flight clip
  std::vector<game::Mouse*> ms;
  for (int i = 0; i < 3; ++i) ms.push_back(awake<game::Mouse>("Mouse", {i * 10.f, 0, 0}));
  EXPECT_EQ(ms[2]->WhichAp, 2);
  EXPECT_TRUE(ms[2]->AudioPlaying);
  EXPECT_EQ(audio->cmice.size(), 2u);
  provoke(ms[2]);
  for (auto& s : audio->MouseAs) EXPECT_FALSE(s->isPlaying());
  ms[2]->game_object().set_active(false);
  // The third mouse never had an entry in cmice, yet its sleep must still lower the count from 3
  // to 2.
  EXPECT_EQ(audio->MouseHm, 2);

  game::Mouse* b = make<game::Mouse>("Bird", {50, 0, 0});
  b->bird = true;
  live(b);
  wake(b);
  provoke(b);
  EXPECT_FALSE(audio->BirbAs[0]->isPlaying()) << "no clip at index 1: no flight call";
}

}  // namespace
