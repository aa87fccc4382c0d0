// Sound sources over the headless mixer, and clips from the catalogue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/audio.h"

using eng::AudioClip;
using eng::AudioSource;
using eng::AudioSystem;
using eng::Engine;
using eng::GameObject;
using eng::HeadlessMixer;
using eng::Json;

// A component holding a clip list, as the audio director does.
class SoundBank : public eng::Component {
  ENG_COMPONENT(SoundBank)
 public:
  std::vector<AudioClip> So;
  // Hands the list to the visitor under the key "So". That key is what the scene JSON below uses,
  // and it also appears in load errors such as "SoundBank.So: element 1".
  template <class V>
  void fields(V& v) {
    v("So", So);
  }
};
ENG_REGISTER_COMPONENT(SoundBank);

// Plays its source in its first frame tick and notes isPlaying in every one, as game code
// would see it.
class PlayWatcher : public eng::Component {
  ENG_COMPONENT(PlayWatcher)
 public:
  AudioSource* src = nullptr;
  // Entry i belongs to the i-th update, so the index of the first false equals the number of
  // frames the clip was heard.
  std::vector<bool> seen;
  void update() override {
    // The empty list marks the first update, so Play runs once. It comes before the push so that
    // entry 0 shows the state right after the call.
    if (seen.empty()) src->Play();
    seen.push_back(src->isPlaying());
  }
};
ENG_REGISTER_COMPONENT(PlayWatcher);

// Plays a source from step 1 of the frame, as the wiring of an on-screen control does.
struct PlaysOnInput : eng::EngineSystem {
  explicit PlaysOnInput(Engine&) {}
  // Borrowed pointer that doubles as the trigger: set it, and the next on_input plays the source
  // once.
  AudioSource* src = nullptr;
  void on_input(Engine&) override {
    if (src) src->Play();
    // Without this reset each frame would call Play again and restart the clip, so it would never
    // reach its end.
    src = nullptr;
  }
};
struct CountsInputs : eng::EngineSystem {
  explicit CountsInputs(Engine&) {}
  int n = 0;
  void on_input(Engine&) override { ++n; }
};

namespace audio_test {

constexpr float kFrame = 1.f / 60;

Engine::Config content(const std::filesystem::path& dir) {
  Engine::Config c;
  c.content_dir = dir;
  return c;
}

struct Audio : ::testing::Test {
  Engine e;
  AudioSource* src = nullptr;
  // Each test gets a fresh engine, so mixer voice ids start over. Tests below rely on this when
  // they look up voices 1, 2 and 3.
  void SetUp() override { src = e.create_object("Speaker")->add_component<AudioSource>(); }
  HeadlessMixer& mixer() { return *e.system<AudioSystem>().headless_mixer(); }
  // Frames stepped until the main voice stops, counting the frame it started in.
  int frames_playing(float dt, int limit = 100000) {
    int n = src->isPlaying() ? 1 : 0;
    for (int i = 0; i < limit && src->isPlaying(); ++i) {
      e.step(dt);
      if (src->isPlaying()) ++n;
    }
    return n;
  }
};

// The frame in which Play is called adds nothing to the clip's elapsed time; counting starts with
// the next frame's dt. That is why the two uneven rows, with the same two frame times in swapped
// order, give 5 and 6 frames.
TEST_F(Audio, PlayingLastsExactlyTheClipLength) {
  struct Case {
    std::vector<float> dts;  // frame times, repeated
    double length;
    float pitch;
    float time_scale;
    int frames;  // frames on which isPlaying is true, the starting frame included
  };
  const Case cases[] = {
      {{kFrame}, 0.5, 1, 1, 30},       // 30 frames of 1/60 s are half a second
      {{kFrame}, 1.0, 1, 1, 60},       //
      {{0.007f}, 0.35, 1, 1, 50},      // an odd frame time that divides the length
      {{0.03f}, 0.1, 1, 1, 4},         // 0.09 s in is still playing, 0.12 s is past the end
      {{0.1f}, 0.25, 1, 1, 3},         //
      {{0.01f, 0.03f}, 0.1, 1, 1, 5},  // uneven: 0.03, 0.04, 0.07, 0.08 s in, then 0.11
      {{0.03f, 0.01f}, 0.1, 1, 1, 6},  // 0.01, 0.04, 0.05, 0.08, 0.09 s in, then 0.12
      {{kFrame}, 0.5, 2, 1, 15},       // twice the rate, half the time
      {{kFrame}, 0.5, 1, 0, 30},       // a paused game does not hold sounds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dts[0] << " length " << c.length << " pitch "
                                    << c.pitch << " time scale " << c.time_scale);
    Engine eng;
    eng.set_time_scale(c.time_scale);
    GameObject* g = eng.create_object("Speaker");
    auto* s = g->add_component<AudioSource>();
    // Clip and pitch are set before the first step because PlayWatcher calls Play in that step's
    // update.
    s->clip = AudioClip{"tone", c.length};
    s->pitch = c.pitch;
    auto* w = g->add_component<PlayWatcher>();
    w->src = s;
    // 300 steps outlast the longest row, 60 frames, so each row also records a long silent tail
    // for the checks below.
    for (size_t i = 0; i < 300; ++i) eng.step(c.dts[i % c.dts.size()]);
    ASSERT_TRUE(w->seen.at(0)) << "playing from the call on";
    // If the sound never stopped this would be end(), the distance would be 300 and the frame
    // check would fail.
    auto first_silent = std::find(w->seen.begin(), w->seen.end(), false);
    EXPECT_EQ(first_silent - w->seen.begin(), c.frames);
    EXPECT_EQ(std::find(first_silent, w->seen.end(), true), w->seen.end())
        << "a finished clip stays finished";
    // A finished voice must leave the mixer as well, not merely report that it is no longer
    // playing.
    EXPECT_EQ(eng.system<AudioSystem>().headless_mixer()->voice_count(), 0u);
  }
}

TEST(AudioTiming, ASoundStartedInStepOneLastsItsLength) {
  // Covers both creation orders. In the second, the audio system first comes into being inside
  // on_input, while the engine is going through its systems.
  for (bool audio_first : {true, false}) {
    SCOPED_TRACE(audio_first ? "audio system made first" : "audio system made by the call");
    Engine e;
    auto* s = e.create_object("Speaker")->add_component<AudioSource>();
    s->clip = AudioClip{"click", 0.5};
    if (audio_first) e.system<AudioSystem>();
    e.system<PlaysOnInput>().src = s;
    // Created after PlaysOnInput. Its count shows whether a system added during the on_input round
    // makes another one miss a call or get it twice.
    auto& after = e.system<CountsInputs>();
    int n = 0;
    for (int i = 0; i < 100; ++i) {
      e.step(kFrame);
      if (s->isPlaying()) ++n;
    }
    // The step that starts the sound does not use up any of it: after step 30 the clip is 29/60 s
    // in, and step 31 reaches 0.5 s.
    EXPECT_EQ(n, 30);
    EXPECT_EQ(after.n, 100) << "a system made in step 1 leaves the others' calls intact";
  }
}

TEST_F(Audio, OneShotLayersOverTheMainVoice) {
  src->clip = AudioClip{"music", 1.0};
  src->Play();
  for (int i = 0; i < 12; ++i) e.step(kFrame);  // 0.2 s into the music
  src->PlayOneShot(AudioClip{"blip", 0.25});
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(mixer().voice_count(), 2u) << "the one-shot is a voice of its own";
  // 0.25 s is exactly 15 frames, so the blip ends on the last of these steps while the music
  // stands at 27/60 s.
  for (int i = 0; i < 15; ++i) e.step(kFrame);  // the blip has ended
  EXPECT_EQ(mixer().voice_count(), 1u);
  EXPECT_TRUE(src->isPlaying());
  // The music was not restarted by the one-shot: it ends 1 s after its own start.
  EXPECT_EQ(frames_playing(kFrame), 60 - 27);

  // A one-shot on a silent source plays without making the source "playing".
  src->PlayOneShot(AudioClip{"blip", 0.25});
  src->PlayOneShot(AudioClip{"blip", 0.25});
  // isPlaying speaks for the main voice alone, so one-shots have to be checked through the mixer's
  // voice count.
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(mixer().voice_count(), 2u) << "one-shots pile up rather than cut each other";
  src->PlayOneShot(AudioClip{});
  EXPECT_EQ(mixer().voice_count(), 2u) << "an empty clip plays nothing";
}

TEST_F(Audio, PauseHoldsAndUnPauseResumes) {
  src->clip = AudioClip{"music", 0.5};
  src->Play();
  src->PlayOneShot(AudioClip{"blip", 0.2});
  // Ten frames put both voices at about 0.167 s, so the 0.2 s blip is still alive when Pause comes
  // and has to be held too.
  for (int i = 0; i < 10; ++i) e.step(kFrame);
  src->Pause();
  EXPECT_FALSE(src->isPlaying()) << "a held voice is not playing";
  // Five seconds, far beyond either clip, so a voice that kept running while held would be gone by
  // the count below.
  for (int i = 0; i < 300; ++i) e.step(kFrame);
  EXPECT_EQ(mixer().voice_count(), 2u) << "held voices neither run on nor end";
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(frames_playing(kFrame), 20) << "the remaining 20 of its 30 frames";

  src->UnPause();  // on a source with nothing held
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, PlayWhilePlayingRestartsFromTheStart) {
  src->clip = AudioClip{"tone", 0.5};
  src->Play();
  for (int i = 0; i < 20; ++i) e.step(kFrame);
  src->Play();
  EXPECT_EQ(mixer().voice_count(), 1u) << "the old voice stops";
  // A full 30 frames, not the 10 that were left: the second Play starts from zero.
  EXPECT_EQ(frames_playing(kFrame), 30);

  // Play on a held source starts a fresh voice that plays at once.
  src->Play();
  e.step(kFrame);
  src->Pause();
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  // One frame had been played before the pause, so resuming the held voice would give 29 instead
  // of 30.
  EXPECT_EQ(frames_playing(kFrame), 30);
}

TEST_F(Audio, LoopPlaysUntilStopped) {
  src->clip = AudioClip{"hum", 0.1};
  src->loop = true;
  src->Play();
  // 600 frames are 10 s, a hundred times the clip's length.
  for (int i = 0; i < 600; ++i) e.step(kFrame);
  EXPECT_TRUE(src->isPlaying());
  // Voice 1 is the one the first Play made. Finding it under that id shows that wrapping keeps the
  // same voice instead of starting new ones.
  const auto* v = mixer().voice(1);
  ASSERT_NE(v, nullptr);
  EXPECT_GE(v->elapsed, 0);
  EXPECT_LT(v->elapsed, 0.1) << "a loop wraps at its length";

  // Five seconds long, so its disappearance can come from Stop and not from its own end.
  src->PlayOneShot(AudioClip{"blip", 5});
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(mixer().voice_count(), 0u) << "stop ends the one-shots too";
  src->Stop();  // stopping a silent source is harmless
}

TEST_F(Audio, OnlyAnActiveEnabledSourceSounds) {
  src->clip = AudioClip{"tone", 5};
  src->Play();
  src->PlayOneShot(AudioClip{"blip", 5});
  src->set_enabled(false);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(mixer().voice_count(), 0u) << "disabling stops everything";
  src->Play();
  EXPECT_EQ(mixer().voice_count(), 0u) << "a disabled source stays silent";

  src->set_enabled(true);
  // The component is enabled again here, so the silence that follows is due to the inactive object
  // alone.
  src->game_object().set_active(false);
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  src->game_object().set_active(true);

  src->Play();
  e.destroy(&src->game_object());
  // Checked before the next step: the voices must stop within destroy itself. src is not used
  // again after this point.
  EXPECT_EQ(mixer().voice_count(), 0u) << "destroying the object stops its voices";
  e.step(kFrame);

  // playOnAwake plays each time the source becomes enabled.
  auto* g = e.create_object("Auto");
  // The object is inactive while the source is added and set up, so clip and playOnAwake are in
  // place when activation enables it.
  g->set_active(false);
  auto* a = g->add_component<AudioSource>();
  a->clip = AudioClip{"tone", 5};
  a->playOnAwake = true;
  g->set_active(true);
  EXPECT_TRUE(a->isPlaying());
  a->set_enabled(false);
  a->set_enabled(true);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(Audio, VolumeAndMasterVolumeReachTheMixer) {
  src->clip = AudioClip{"tone", 5};
  src->volume = 0.5f;
  src->Play();
  // The second argument scales the source's volume: 0.5 * 0.5 gives the 0.25 expected for voice 2.
  src->PlayOneShot(AudioClip{"blip", 5}, 0.5f);
  // Dereferences the lookup, so the voice must still exist. The 5 s clips outlast the few steps
  // taken here.
  auto vol = [&](eng::VoiceId id) { return mixer().voice(id)->params.volume; };
  EXPECT_FLOAT_EQ(vol(1), 0.5f);
  EXPECT_FLOAT_EQ(vol(2), 0.25f);

  src->volume = 0.2f;  // game code writes the field directly
  // A plain field write notifies nobody; the step carries the new volume to the mixer. The
  // one-shot keeps its own factor: 0.2 * 0.5 = 0.1.
  e.step(kFrame);
  EXPECT_FLOAT_EQ(vol(1), 0.2f);
  EXPECT_FLOAT_EQ(vol(2), 0.1f);

  e.system<AudioSystem>().set_master_volume(0.5f);
  // No step in between: the master volume reaches running voices at once. Voice 2 now multiplies
  // three factors, 0.2 * 0.5 * 0.5 = 0.05.
  EXPECT_FLOAT_EQ(vol(1), 0.1f);
  EXPECT_FLOAT_EQ(vol(2), 0.05f);
  src->Play();
  // Play replaced voice 1 with a new voice, and ids are not reused, so the new one is 3.
  EXPECT_FLOAT_EQ(vol(3), 0.1f) << "a new voice starts at the master volume too";

  src->volume = 3;  // out of range from code: clamped, not amplified
  e.step(kFrame);
  // The volume is clamped to 1 before the master's 0.5 applies; unclamped it would be 1.5.
  EXPECT_FLOAT_EQ(vol(3), 0.5f);
}

// ---------------------------------------------------------------- the catalogue

Json speaker_scene(const Json& source_fields) {
  Json comp = source_fields;
  comp["type"] = "AudioSource";
  return Json{
      {"objects", Json::array({Json{{"name", "Speaker"}, {"components", Json::array({comp})}}})}};
}

TEST(AudioCatalogue, ClipsInScenesTakeTheirLengthFromTheCatalogue) {
  Engine e(content(SNEK_SOURCE_DIR));
  e.load_scene_json("t", speaker_scene({{"clip", "snake_bite"}, {"volume", 0.5}}));
  auto* s = e.find("/Speaker")->get_component<AudioSource>();
  EXPECT_EQ(s->clip.name, "snake_bite");
  // The scene gives just the name, so this number comes from the game's own clips.json and has to
  // change along with it.
  EXPECT_DOUBLE_EQ(s->clip.length, 0.35);

  Json bank = {
      {"objects",
       Json::array({Json{
           {"name", "AM"},
           {"components", Json::array({Json{{"type", "SoundBank"},
                                            {"So", {"mouse_call", nullptr, "mouse_eaten"}}}})}}})}};
  e.load_scene_json("t", bank);
  auto* b = e.find("/AM")->get_component<SoundBank>();
  ASSERT_EQ(b->So.size(), 3u);
  EXPECT_EQ(b->So[0].name, "mouse_call");
  // A null entry loads as an empty clip and keeps its place, so the indices of later clips do not
  // shift.
  EXPECT_TRUE(b->So[1].empty());
  EXPECT_GT(b->So[2].length, 0);
}

TEST(AudioCatalogue, BadSourcesAreLoadErrorsWithThePlace) {
  struct Case {
    Json fields;
    std::string expect;
  };
  const Case cases[] = {
      {{{"clip", "no_such_clip"}},
       "/Speaker: AudioSource.clip: unknown sound clip \"no_such_clip\""},
      {{{"clip", 3}}, "AudioSource.clip: expected a sound clip name or null"},
      {{{"volume", 2}}, "/Speaker: AudioSource: volume must be between 0 and 1"},
      {{{"pitch", 0}}, "/Speaker: AudioSource: pitch must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    Engine e(content(SNEK_SOURCE_DIR));
    try {
      e.load_scene_json("t", speaker_scene(c.fields));
      // Reached when the load did not throw. The test carries on, so the remaining rows still run.
      ADD_FAILURE() << "loaded";
    } catch (const eng::SceneError& ex) {
      EXPECT_NE(std::string(ex.what()).find(c.expect), std::string::npos) << ex.what();
    }
    EXPECT_EQ(e.find("/Speaker"), nullptr) << "a failed load leaves nothing behind";
  }
  // A list element names its index.
  Engine e(content(SNEK_SOURCE_DIR));
  Json bank = {
      {"objects",
       Json::array({Json{{"name", "AM"},
                         {"components", Json::array({Json{{"type", "SoundBank"},
                                                          {"So", {"mouse_call", "nope"}}}})}}})}};
  // The inner catch checks the message and rethrows, letting EXPECT_THROW confirm the type and
  // fail if nothing was thrown. Indices count from 0, so "nope" is element 1.
  EXPECT_THROW(
      {
        try {
          e.load_scene_json("t", bank);
        } catch (const eng::SceneError& ex) {
          EXPECT_NE(std::string(ex.what()).find("SoundBank.So: element 1: unknown sound clip"),
                    std::string::npos)
              << ex.what();
          throw;
        }
      },
      eng::SceneError);
}

TEST(AudioCatalogue, MalformedCataloguesAreRefusedWithTheReason) {
  struct Case {
    const char* doc;
    const char* expect;
  };
  // Each document is valid JSON, so parsing succeeds and the refusal comes from the catalogue's
  // own checks. The expected texts are matched as substrings.
  const Case cases[] = {
      {R"([])", "an object with a \"clips\" object"},
      {R"({"clips": []})", "an object with a \"clips\" object"},
      {R"({"clips": {}, "extra": 1})", "unknown key \"extra\""},
      {R"({"clips": {"a": 1}})", "clip \"a\": expected an object"},
      {R"({"clips": {"a": {}}})", "clip \"a\": \"length\" must be a number"},
      {R"({"clips": {"a": {"length": "1"}}})", "clip \"a\": \"length\" must be a number"},
      {R"({"clips": {"a": {"length": 0}}})", "clip \"a\": \"length\" must be above 0"},
      {R"({"clips": {"a": {"length": -1}}})", "clip \"a\": \"length\" must be above 0"},
      {R"({"clips": {"a": {"length": 1, "recipe": 5}}})", "\"recipe\" must be an object"},
      {R"({"clips": {"a": {"length": 1, "lenght": 2}}})", "clip \"a\": unknown key \"lenght\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    eng::ClipCatalogue cat;
    std::string err;
    EXPECT_FALSE(cat.load_json(Json::parse(c.doc), err, "clips.json"));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // A refused document must leave no clips behind.
    EXPECT_TRUE(cat.clips().empty());
  }
  eng::ClipCatalogue cat;
  std::string err;
  ASSERT_TRUE(cat.load_json(Json::parse(R"({"clips": {"a": {"length": 1.5}}})"), err, "x"));
  EXPECT_DOUBLE_EQ(cat.find("a")->length, 1.5);
  // This entry has no "recipe", yet the loaded clip still offers an object, so readers need no
  // special case for its absence.
  EXPECT_TRUE(cat.find("a")->recipe->is_object());
}

TEST(AudioCatalogue, AMissingOrBrokenCatalogueFailsTheSceneLoad) {
  namespace fs = std::filesystem;
  // The process id keeps two checkouts testing at once out of each other's folder.
  fs::path dir =
      fs::path(testing::TempDir()) / ("snek_audio_catalogue-" + std::to_string(::getpid()));
  fs::create_directories(dir / "assets" / "audio");
  // Text to write as clips.json, paired with the expected error. A null text means no file is
  // written.
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "assets/audio/clips.json: cannot be read"},
      {"{ not json", "assets/audio/clips.json: not valid JSON"},
      {R"({"clips": {"tone": {"length": 0}}})", "assets/audio/clips.json: clip \"tone\""},
  };
  for (auto [text, expect] : cases) {
    SCOPED_TRACE(expect);
    // Clears the previous row's file so the null row really has none. Removing a file that does
    // not exist is not an error.
    fs::remove(dir / "assets" / "audio" / "clips.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // engine loads the scene.
    if (text) std::ofstream(dir / "assets" / "audio" / "clips.json") << text;
    Engine e(content(dir));
    try {
      e.load_scene_json("t", speaker_scene({{"clip", "tone"}}));
      ADD_FAILURE() << "loaded";
    } catch (const eng::SceneError& ex) {
      EXPECT_NE(std::string(ex.what()).find(expect), std::string::npos) << ex.what();
    }
  }
  fs::remove_all(dir);
}

TEST(AudioCatalogue, TheGameCatalogueNamesEverySoundTheGameUses) {
  eng::ClipCatalogue cat;
  std::string err;
  // Asserted, since after a failed load each name below would fail too and bury the real reason in
  // err.
  ASSERT_TRUE(
      cat.load_file(std::filesystem::path(SNEK_SOURCE_DIR) / "assets/audio/clips.json", err))
      << err;
  // Kept by hand: a sound added to the game needs its name here to be covered by this check.
  const char* names[] = {
      "snake_crawl",   "snake_brush",  "snake_bite",   "snake_drink",
      "mouse_call",    "mouse_eaten",  "bird_call",    "bird_flee",
      "bunny_call",    "boar_call",    "boar_notice",  "boar_attack",
      "fox_notice",    "fox_attack",   "prompt_pass",  "prompt_fail",
      "constrict",     "egg_eat",      "pickup_1",     "pickup_2",
      "pickup_3",      "pickup_4",     "wind_gust",    "ambient_crickets",
      "ambient_brook", "burrow_enter", "achievement",  "music_loop",
      "bee_hum_1",     "bee_hum_2",    "bee_hum_3",    "eagle_call",
      "eagle_wings",   "love",         "button_click",
  };
  // EXPECT rather than ASSERT, so one run reports all the missing names.
  for (const char* n : names) EXPECT_NE(cat.find(n), nullptr) << n;
}

}  // namespace audio_test
