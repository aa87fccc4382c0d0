// The SDL2_mixer voices behind sound sources, on SDL's dummy audio device (no sound card
// needed): one-shots layer on channels of their own, stop/pause/resume/volume reach the
// right voice, finished voices report Gone, and losing focus holds only what sounds.
#ifdef SNEK_WINDOW

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL_mixer.h>
#include <nlohmann/json.hpp>

#include "app/sdl/sound.h"

using app::sdl::SdlMixer;
using eng::VoiceState;

namespace {

struct SoundTest : ::testing::Test {
  std::unique_ptr<SdlMixer> mixer;
  std::vector<std::string> warnings;
  eng::AudioClip blip{"blip", 0.1}, hum{"hum", 0.3}, quiet{"quiet", 0.15};

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::ClipCatalogue cat;
    std::string err;
    ASSERT_TRUE(cat.load_json(eng::Json::parse(R"({"clips": {
        "blip": {"length": 0.1}, "hum": {"length": 0.3}, "quiet": {"length": 0.15}}})"),
                              err, "clips.json"))
        << err;
    app::sdl::Recipes rec;
    ASSERT_TRUE(rec.load_json(eng::Json::parse(R"({"recipes": {
        "blip": {"layers": [{"wave": "sine", "freq": 880}]},
        "hum": {"loop": true, "layers": [{"wave": "sine", "freq": 110}]}}})"),
                              "recipes.json", err))
        << err;
    mixer = SdlMixer::open(cat, rec, warnings, err);
    ASSERT_TRUE(mixer) << err;
  }
  // Real time passes for a real device; wait until the voice is gone or give up.
  bool gone_within(eng::VoiceId id, int ms) {
    for (int t = 0; t < ms; t += 10) {
      mixer->advance(0.01);
      if (mixer->state(id) == VoiceState::Gone) return true;
      SDL_Delay(10);
    }
    return false;
  }
};

TEST_F(SoundTest, VoicesPlayLayeredAndFinishByThemselves) {
  EXPECT_EQ(mixer->clip_count(), 2u);
  eng::VoiceId a = mixer->start({blip, 1, 1, false});
  eng::VoiceId b = mixer->start({blip, 0.5f, 1, false});
  eng::VoiceId loop = mixer->start({hum, 0.5f, 1, true});
  ASSERT_TRUE(a && b && loop);
  EXPECT_NE(a, b);
  EXPECT_EQ(mixer->state(a), VoiceState::Playing);
  EXPECT_EQ(mixer->state(b), VoiceState::Playing);
  EXPECT_TRUE(gone_within(a, 2000));
  EXPECT_TRUE(gone_within(b, 2000));
  // A looped voice keeps going past its length until it is stopped.
  SDL_Delay(450);
  mixer->advance(0.45);
  EXPECT_EQ(mixer->state(loop), VoiceState::Playing);
  mixer->stop(loop);
  EXPECT_EQ(mixer->state(loop), VoiceState::Gone);
  // Calls on a voice that is gone do nothing, also on a channel another voice now uses.
  eng::VoiceId c = mixer->start({hum, 1, 1, true});
  mixer->pause(loop);
  mixer->stop(a);
  EXPECT_EQ(mixer->state(c), VoiceState::Playing);
  mixer->stop(c);
}

TEST_F(SoundTest, PauseResumeAndTheWindowsHoldAreKeptApart) {
  eng::VoiceId paused = mixer->start({hum, 1, 1, true});
  eng::VoiceId sounding = mixer->start({hum, 1, 1, true});
  mixer->pause(paused);
  EXPECT_EQ(mixer->state(paused), VoiceState::Paused);
  mixer->hold(true);  // the window lost focus
  mixer->hold(false);
  // The game's pause outlives the window's hold; the other voice goes on.
  EXPECT_EQ(mixer->state(paused), VoiceState::Paused);
  EXPECT_EQ(mixer->state(sounding), VoiceState::Playing);
  EXPECT_EQ(Mix_Paused(-1), 1);  // one channel paused, not two
  mixer->resume(paused);
  EXPECT_EQ(mixer->state(paused), VoiceState::Playing);
  EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST_F(SoundTest, ManyOneShotsGetMoreChannelsUpToALimit) {
  std::vector<eng::VoiceId> ids;
  for (int i = 0; i < SdlMixer::kMaxChannels + 5; ++i)
    ids.push_back(mixer->start({hum, 0.1f, 1, true}));
  EXPECT_EQ(mixer->channel_count(), SdlMixer::kMaxChannels);
  int live = 0;
  for (auto id : ids) live += id != 0 && mixer->state(id) == VoiceState::Playing;
  EXPECT_EQ(live, SdlMixer::kMaxChannels);  // the ones past the limit are not heard
  for (auto id : ids) mixer->stop(id);
}

TEST_F(SoundTest, AClipWithoutARecipeIsSilentButLastsItsLength) {
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"quiet\""), std::string::npos) << warnings[0];
  eng::VoiceId q = mixer->start({quiet, 1, 1, false});
  ASSERT_NE(q, 0u);
  mixer->advance(0.1);
  EXPECT_EQ(mixer->state(q), VoiceState::Playing);
  mixer->advance(0.06);
  EXPECT_EQ(mixer->state(q), VoiceState::Gone);
}

TEST_F(SoundTest, AnotherPitchIsAnotherLength) {
  // Twice the rate: half as long (0.15 s); half the rate: twice as long (0.6 s).
  eng::VoiceId fast = mixer->start({hum, 1, 2.0f, false});
  eng::VoiceId slow = mixer->start({hum, 1, 0.5f, false});
  ASSERT_TRUE(fast && slow);
  EXPECT_TRUE(gone_within(fast, 2000));
  EXPECT_EQ(mixer->state(slow), VoiceState::Playing);
  EXPECT_TRUE(gone_within(slow, 3000));
}

}  // namespace

#endif  // SNEK_WINDOW
