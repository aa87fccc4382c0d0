// The audio director's own rules: voice slots kept packed (and never shared), the bee hum
// layers following the count of bees, and the two ambient timers.
#include <gtest/gtest.h>

#include <array>

#include <nlohmann/json.hpp>

#include "../global_handles.h"
#include "game/audio/audio_manager.h"
#include "platform/core/engine.h"

namespace {

using game::AudioManager;
using game::Voice;

struct Holder : game::VoiceHolder {
  ENG_COMPONENT(Holder)
};

struct Director : ::testing::Test {
  eng::Engine e;
  AudioManager* am = nullptr;
  eng::GameObject* go = nullptr;

  void SetUp() override {
    game::testing::reset_global_handles();
    go = e.create_object("Audio");
    go->set_active(false);
    am = go->add_component<AudioManager>();
    for (int i = 0; i < 3; ++i) {
      am->MouseAs.push_back(source("mouse_call", 0.3));
      am->BeeAs.push_back(source("bee_hum_" + std::to_string(i + 1), 2.0, true));
    }
    am->MouseSo = {{"mouse_call", 0.3}};
  }
  void begin() {
    go->set_active(true);
    e.step(1.f / 60);
  }
  AudioManager::Source source(const std::string& clip, double length, bool loop = false) {
    auto* s = e.create_object(clip, go)->add_component<eng::AudioSource>();
    s->clip = {clip, length};
    s->loop = loop;
    return s;
  }
  Holder* creature() { return e.create_object("Mouse")->add_component<Holder>(); }
  void run_for(double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) e.step(1.f / 60);
  }
  std::array<game::VoiceHolder*, 3> holders() const {
    return {am->cmice[0].get(), am->cmice[1].get(), am->cmice[2].get()};
  }
};

TEST_F(Director, HoldersLeftAboveAGapMoveDownWithinHalfASecond) {
  begin();
  // Which of three holders leave, and where the rest end up.
  struct Case {
    std::vector<int> leave;
    std::vector<int> stay;  // in slot order afterwards
  } cases[] = {
      {{1}, {0, 2}},     // [A, B, C], B leaves: C moves to slot 1
      {{0}, {1, 2}},     // [B, C] move to 0 and 1
      {{0, 1}, {2}},     // [empty, empty, C]: C moves to 0
      {{0, 2}, {1}},     // [empty, B, empty]: B moves to 0
      {{2}, {0, 1}},     // nothing to move
  };
  for (const Case& c : cases) {
    std::vector<Holder*> hs = {creature(), creature(), creature()};
    for (Holder* h : hs) ASSERT_TRUE(am->take_voice(Voice::Mouse, *h));
    for (int i : c.leave) am->release_voice(Voice::Mouse, *hs[i]);
    run_for(0.5);
    auto now = holders();
    for (size_t slot = 0; slot < 3; ++slot) {
      game::VoiceHolder* want = slot < c.stay.size() ? hs[c.stay[slot]] : nullptr;
      EXPECT_EQ(now[slot], want) << "slot " << slot;
      if (want) {
        EXPECT_EQ(want->WhichAp, static_cast<int>(slot));
      }
    }
    EXPECT_EQ(am->MouseHm, static_cast<int>(c.stay.size()));
    for (Holder* h : hs) am->release_voice(Voice::Mouse, *h);
    for (Holder* h : hs) e.destroy(&h->game_object());
  }
}

TEST_F(Director, ANewHolderNeverSharesAnEntryStillHeld) {
  begin();
  Holder *a = creature(), *b = creature(), *c = creature(), *d = creature();
  for (Holder* h : {a, b, c}) am->take_voice(Voice::Mouse, *h);
  am->release_voice(Voice::Mouse, *a);
  // Before the next packing pass: count 2 with holders [empty, B, C].
  ASSERT_TRUE(am->take_voice(Voice::Mouse, *d));
  EXPECT_EQ(d->WhichAp, 0) << "the entry at the count is C's";
  am->release_voice(Voice::Mouse, *c);
  EXPECT_EQ(holders()[0], d) << "releasing C leaves D's entry alone";
  EXPECT_EQ(holders()[1], b);
  EXPECT_EQ(am->MouseHm, 2);
  run_for(0.5);
  EXPECT_EQ(holders()[0], d);
  EXPECT_EQ(holders()[1], b);
  EXPECT_EQ(holders()[2], nullptr);
  // An entry whose holder was destroyed counts as empty: the packing fills it.
  e.destroy(&d->game_object());
  run_for(0.5);
  EXPECT_EQ(holders()[0], b);
  EXPECT_EQ(b->WhichAp, 0);
}

TEST_F(Director, AsManyHumLayersPlayAsThereAreBees) {
  begin();
  auto layers = [&] {
    std::vector<bool> on;
    for (auto& s : am->BeeAs) on.push_back(s->isPlaying());
    return on;
  };
  struct Step {
    int bees;
    std::vector<bool> on;
  } steps[] = {
      {2, {true, true, false}}, {3, {true, true, true}},
      {1, {true, true, true}},  // a drop leaves the higher layers playing
      {0, {false, false, false}}, {1, {true, false, false}},
  };
  for (const Step& s : steps) {
    am->BeeHm = s.bees;
    run_for(0.5);
    EXPECT_EQ(layers(), s.on) << s.bees << " bees";
  }
}

TEST_F(Director, TheFirstGustAndTheFirstEnvironmentSoundComeInTheirWindows) {
  am->WindAs = source("wind_gust", 5);
  am->CrAs = source("ambient_crickets", 8);
  am->BrAs = source("ambient_brook", 8);
  begin();
  double wind = -1, env = -1;
  while (e.time() < 620 && (wind < 0 || env < 0)) {
    e.step(0.25f);
    if (wind < 0 && am->WindAs->isPlaying()) wind = e.time();
    if (env < 0 && (am->CrAs->isPlaying() || am->BrAs->isPlaying())) {
      env = e.time();
      eng::AudioSource* want = am->whichE == 0 ? am->CrAs.get() : am->BrAs.get();
      EXPECT_TRUE(want->isPlaying()) << "the sound whichE names";
    }
  }
  EXPECT_GE(wind, 100);
  EXPECT_LT(wind, 600.5);
  EXPECT_GE(env, 50);
  EXPECT_LT(env, 150.5);
}

TEST(DirectorLoad, WhatIsAuthoredMustBeWhole) {
  // Each case: a director with one list cut short, and the field the fault names.
  struct Case {
    const char* field;
    eng::Json director;
  } cases[] = {
      {"Pclipo", {{"PointAs", ".:AudioSource"}, {"Pclipo", {"pickup_1", "pickup_2", "pickup_3"}}}},
      {"QteSo", {{"Qte", ".:AudioSource"}, {"QteSo", {"prompt_fail"}}}},
      {"BeeAs", {{"BeeAs", {".:AudioSource", ".:AudioSource"}}}},
      {"MouseSo", {{"MouseAs", {".:AudioSource", ".:AudioSource", ".:AudioSource"}},
                   {"MouseSo", {"mouse_call"}}}},
  };
  for (const Case& c : cases) {
    eng::Engine e;
    eng::Json comp = c.director;
    comp["type"] = "AudioManager";
    eng::Json doc = {{"objects",
                      {{{"name", "Audio"}, {"components", {{{"type", "AudioSource"}}, comp}}}}}};
    try {
      e.load_scene_json("sound", doc);
      ADD_FAILURE() << c.field << ": loaded";
    } catch (const std::exception& ex) {
      EXPECT_NE(std::string(ex.what()).find(std::string(c.field) + ":"), std::string::npos)
          << ex.what();
      EXPECT_NE(std::string(ex.what()).find("/Audio"), std::string::npos) << ex.what();
    }
  }
}

}  // namespace
