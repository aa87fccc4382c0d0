// The desktop preferences file: defaults, a round trip, broken files that keep the
// defaults and say what was wrong, rebinding; the volume groups over a mixer.
#ifdef SNEK_WINDOW

#include "app/sdl/preferences.h"

#include <gtest/gtest.h>

#include "../platform/storage/temp_folder.h"

namespace {

using app::sdl::Preferences;

// The file sits two folders below the temporary one, and neither folder exists until something
// makes it. The first test saves without calling write, so save has to create them itself.
struct Prefs : storage_test::TempFolder {
  std::filesystem::path file() const { return dir / "cfg" / "snek" / "preferences.json"; }
  void write(const std::string& text) {
    std::filesystem::create_directories(file().parent_path());
    spit(file(), std::vector<uint8_t>(text.begin(), text.end()));
  }
};

TEST_F(Prefs, NoFileKeepsTheDefaultsAndASavedFileReadsBackAsItWasWritten) {
  Preferences p;
  std::string problem;
  EXPECT_EQ(p.load(file(), problem), Preferences::LoadResult::Missing);
  EXPECT_EQ(p.keys.at("bite"), "Space");
  EXPECT_EQ(p.touch, Preferences::Touch::Auto);
  // Values unlike the defaults, so that a setting lost on the way would show. 0.25 and 0.5 are
  // exact in binary, which lets them be compared with EXPECT_EQ after the trip through text.
  p.music = 0.25f;
  p.effects = 0.5f;
  p.touch = Preferences::Touch::Shown;
  p.fullscreen = true;
  p.bind_key("bite", "J");
  p.bind_button("pause", "back");
  std::string err;
  ASSERT_TRUE(p.save(file(), err)) << err;
  Preferences q;
  EXPECT_EQ(q.load(file(), problem), Preferences::LoadResult::Loaded) << problem;
  EXPECT_EQ(q.music, 0.25f);
  EXPECT_EQ(q.effects, 0.5f);
  EXPECT_EQ(q.keys, p.keys);
  EXPECT_EQ(q.buttons, p.buttons);
  EXPECT_EQ(q.touch, Preferences::Touch::Shown);
  EXPECT_TRUE(q.fullscreen);
}

TEST_F(Prefs, ABrokenFileKeepsTheDefaultsOfWhatCannotBeReadAndSaysWhat) {
  // Settings are judged one by one: a music of 3 is refused and stays at the default 0.7, while a
  // music of 0.2 is kept even though a key binding next to it is wrong.
  struct Case {
    const char* text;
    const char* mentions;  // in the problem
    float music;           // what music is afterwards
  } cases[] = {
      {"{ not json", "JSON", 0.7f},
      {"[1, 2]", "JSON object", 0.7f},
      {R"({"music": 3, "effects": 0.4})", "music", 0.7f},
      {R"({"music": 0.2, "keys": {"bite": 5}})", "keys.bite", 0.2f},
      {R"({"music": 0.2, "keys": {"fly": "F"}})", "keys.fly", 0.2f},
      {R"({"touchControls": "sometimes"})", "touchControls", 0.7f},
      {R"({"window": true})", "window", 0.7f},
  };
  for (const Case& c : cases) {
    write(c.text);
    Preferences p;
    std::string problem;
    EXPECT_EQ(p.load(file(), problem), Preferences::LoadResult::Broken) << c.text;
    EXPECT_NE(problem.find(c.mentions), std::string::npos) << c.text << ": " << problem;
    EXPECT_EQ(p.music, c.music) << c.text;
    EXPECT_EQ(p.keys.at("bite"), "Space") << c.text;
    // The next save replaces it with a file that reads cleanly.
    std::string err;
    ASSERT_TRUE(p.save(file(), err)) << err;
    Preferences q;
    EXPECT_EQ(q.load(file(), problem), Preferences::LoadResult::Loaded) << c.text << ": " << problem;
  }
}

TEST_F(Prefs, AKeyBoundToAnActionIsTakenFromTheActionThatHadIt) {
  Preferences p;
  p.bind_key("bite", "E");  // interact's key
  EXPECT_EQ(p.keys.at("bite"), "E");
  EXPECT_EQ(p.keys.at("interact"), "") << "one key never does two things";
  std::string err, problem;
  ASSERT_TRUE(p.save(file(), err)) << err;
  // Loading starts from the defaults, where interact has E. Had save left out the entry that lost
  // its key, E would come back here and serve two actions.
  Preferences q;
  EXPECT_EQ(q.load(file(), problem), Preferences::LoadResult::Loaded) << problem;
  EXPECT_EQ(q.keys.at("interact"), "");
}

TEST(VolumeMixer, MusicAndEffectsAreScaledApartAlsoWhileTheySound) {
  auto inner = std::make_unique<eng::HeadlessMixer>();
  // The mixer is moved into m on the next line; this plain pointer stays valid for as long as m
  // lives and shows the volumes that reach the inner mixer.
  eng::HeadlessMixer* h = inner.get();
  app::sdl::VolumeMixer m(std::move(inner));
  m.set_levels(0.5f, 0.25f);
  eng::AudioClip music, click;
  music.name = "music_loop";
  music.length = 60;
  click.name = "button_click";
  click.length = 0.2;
  eng::VoiceId a = m.start({music, 0.8f, 1, true});
  eng::VoiceId b = m.start({click, 1.f, 1, false});
  // A voice sounds at its own volume times its group's level: 0.8 x 0.5 = 0.4 for the music, 1 x
  // 0.25 for the click.
  EXPECT_FLOAT_EQ(h->voice(a)->params.volume, 0.4f);
  EXPECT_FLOAT_EQ(h->voice(b)->params.volume, 0.25f);
  m.set_levels(1, 0);
  EXPECT_FLOAT_EQ(h->voice(a)->params.volume, 0.8f);
  EXPECT_FLOAT_EQ(h->voice(b)->params.volume, 0.f);
  m.set_volume(a, 0.5f);  // the game's own volume change keeps the group's level
  // The voice's own volume is now 0.5, so halving the music level gives 0.25. Scaling the old 0.8
  // would give 0.4.
  m.set_levels(0.5f, 0);
  EXPECT_FLOAT_EQ(h->voice(a)->params.volume, 0.25f);
}

}  // namespace

#endif  // SNEK_WINDOW
