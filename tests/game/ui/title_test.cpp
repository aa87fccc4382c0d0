// The title screen and its options panel, in a small scene of the same shape as the real
// title: the fade and the pulse, the three markers, the tutorial switch and its file.
#include "game/ui/title.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../../platform/storage/temp_folder.h"
#include "game/run/player_data.h"
#include "game/run/save_info.h"
#include "platform/backend/display.h"
#include "platform/input/input.h"

namespace {

using eng::Json;
using game::OptionsMenu;
using game::SaveInfo;
using game::TitleFlashes;

// Merges the wiring into the button's own keys, where a key of the same name would win. The braces
// around `c` make a one-element array, as a component list has to be.
Json button(const char* name, const char* control, Json wiring) {
  Json c = {{"type", "Button"}, {"controlName", control}};
  c.update(wiring);
  return {{"name", name}, {"components", {c}}};
}

// Each start builds an engine over `dir` and loads the small title scene written out below. A test
// may start several times to see what the settings file carries over, but has to end the old
// engine first so that its file is written.
struct Title : storage_test::TempFolder {
  std::unique_ptr<eng::Engine> e;
  static constexpr float kDt = 1.f / 60;

  // Tut as the settings file holds it, or no file at all.
  void start(std::optional<bool> saved_tut = std::nullopt) {
    // The file must be there before the engine is built, since the settings are read from it.
    if (saved_tut) {
      game::PlayerData d;
      d.Tut = *saved_tut;
      d.Change = 10;
      // The folder may be gone: the scene test below removes it between its cases.
      std::filesystem::create_directories(dir);
      spit(dir / SaveInfo::kFileName, d.to_bytes());
    }
    e = std::make_unique<eng::Engine>(eng::Engine::Config{SNEK_SOURCE_DIR, dir, 1});
    // The three snoop fields name marker objects that the buttons further down switch on.
    // levelToLoad is only the authored start value; the options panel replaces it with its own
    // choice.
    Json title = {
        {"name", "Title"},
        {"components",
         {{{"type", "TitleFlashes"},
           {"sp", "Art:SpriteRenderer"},
           {"sp2", "Pulse:SpriteRenderer"},
           {"levelToLoad", "lifecycle"},
           {"Options", "/Options"},
           {"snoop", "/Markers/Start"},
           {"snoop2", "/Markers/Quit"},
           {"snoop3", "/Markers/Opts"}}}},
        {"children",
         {{{"name", "Art"}, {"components", {{{"type", "SpriteRenderer"}, {"color", "#ff8000"}}}}},
          {{"name", "Pulse"}, {"components", {{{"type", "SpriteRenderer"}}}}}}}};
    // `tut` is the scene used while the setting Tut is false and `newt` the one used while it is
    // true. Both must be names of real scenes, as a load refuses others.
    Json options = {
        {"name", "Options"},
        {"components",
         {{{"type", "OptionsMenu"},
           {"Tutorial", "Caption:Text"},
           {"on", "On:Text"},
           {"off", "Off:Text"},
           {"tf", "/Title:TitleFlashes"},
           {"tut", "lifecycle"},
           {"newt", "playground"}}}},
        {"children",
         {{{"name", "Caption"}, {"components", {{{"type", "Text"}, {"text", "Tutorial"}}}}},
          {{"name", "On"}, {"components", {{{"type", "Text"}, {"text", "on"}}}}},
          {{"name", "Off"}, {"components", {{{"type", "Text"}, {"text", "off"}}}}},
          button("Tutorial", "tutorial", {{"enableOnPress", "/Click:ClickSupp"}}),
          button("Close", "options-close", {{"deactivateOnPress", "/Markers/Opts"}})}}};
    // Tut is authored false, which is what counts when there is no file; a saved value wins over
    // it. Click starts disabled because the tutorial button works by enabling it, and the markers
    // start inactive for the same reason. Opts stays on while the panel is open, and the close
    // button switches it off.
    Json doc = {
        {"objects",
         {{{"name", "Settings"}, {"components", {{{"type", "SaveInfo"}, {"Tut", false}}}}},
          title,
          options,
          {{"name", "Click"},
           {"components", {{{"type", "ClickSupp"}, {"enabled", false}, {"om", "/Options:OptionsMenu"}}}}},
          {{"name", "Markers"},
           {"children",
            {{{"name", "Start"}, {"active", false}},
             {{"name", "Quit"}, {"active", false}},
             {{"name", "Opts"}, {"active", false}}}}},
          {{"name", "Buttons"},
           {"children",
            {button("Start", "start", {{"activateOnPress", "/Markers/Start"}}),
             button("Quit", "quit", {{"activateOnPress", "/Markers/Quit"}}),
             button("Options", "options", {{"activateOnPress", "/Markers/Opts"}})}}}}}};
    e->load_scene_json("title", doc);
  }
  void TearDown() override {
    // Ending the engine writes its file, so it has to happen before the base class deals with the
    // folder.
    e.reset();
    TempFolder::TearDown();
  }

  // Looked up anew on each call, so it stays right after a test has started another engine.
  TitleFlashes& tf() { return *e->find_all<TitleFlashes>().at(0); }
  OptionsMenu& om() { return *e->find_all<OptionsMenu>().at(0); }
  // Asks only that the control exists, not that it accepts input, because one test presses start
  // and quit behind the open panel.
  void press(const char* control) {
    auto* c = eng::Input::of(*e).find_control(control);
    ASSERT_TRUE(c) << control;
    c->script_press();
  }
  void key(eng::Key k) { eng::Input::of(*e).tap_key(k); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->step(kDt);
  }
  void run_for(double s) { frames(static_cast<int>(std::lround(s / kDt))); }
  bool text_on(const char* path) { return e->find(path)->get_component<eng::Text>()->enabled(); }
  bool panel_open() { return e->find("/Options")->active_self(); }
};

TEST_F(Title, TheArtRisesInTenStepsAndThePulseBeginsAfterFourAndAHalfSeconds) {
  start();
  frames(1);
  // The first step of 0.1 comes with the first frame and another follows each half second, so 0.9
  // is reached at 4 s and 1.0 at 4.5 s. The looks below fall at about 4.4 s and 4.6 s, on either
  // side of the last step.
  EXPECT_NEAR(tf().alph1, 0.1f, 1e-5);
  run_for(4.4);
  EXPECT_NEAR(tf().alph1, 0.9f, 1e-5);
  EXPECT_EQ(tf().alph2, 0) << "no pulse before the art is up";
  run_for(0.2);
  EXPECT_NEAR(tf().alph1, 1.0f, 1e-5);
  EXPECT_GT(tf().alph2, 0);
  // The art keeps its colour and takes the alpha; the pulse takes the art's colour.
  auto* art = e->find("/Title/Art")->get_component<eng::SpriteRenderer>();
  auto* pulse = e->find("/Title/Pulse")->get_component<eng::SpriteRenderer>();
  EXPECT_EQ(art->color.r, 1);
  // The green of "#ff8000" is 0x80, that is 128 of 255.
  EXPECT_NEAR(art->color.g, 128 / 255.f, 1e-3);
  EXPECT_EQ(pulse->color.g, art->color.g);
  EXPECT_EQ(pulse->color.a, tf().alph2);
  // It rises to 1 and falls back to 0, over and over.
  float top = 0, low = 1;
  for (int i = 0; i < 180; ++i) {
    frames(1);
    // The low mark is taken only after the first second, or the start of the first rise, close to
    // 0, would satisfy the check by itself.
    if (i > 60) low = std::min(low, tf().alph2);
    top = std::max(top, tf().alph2);
  }
  EXPECT_GE(top, 1.f);
  EXPECT_LE(low, 0.f + 1e-5);
  EXPECT_FALSE(eng::Display::of(*e).cursor_visible());
}

TEST_F(Title, StartLoadsTheSceneTheTutorialSettingChooses) {
  struct Case {
    std::optional<bool> saved;
    const char* scene;
  } cases[] = {{std::nullopt, "lifecycle"}, {false, "lifecycle"}, {true, "playground"}};
  for (const Case& c : cases) {
    start(c.saved);
    frames(1);
    press("start");
    frames(2);
    EXPECT_EQ(e->scene_name(), c.scene) << (c.saved ? (*c.saved ? "Tut true" : "Tut false") : "no file");
    EXPECT_TRUE(SaveInfo::control) << "the settings holder outlives the title";
    // The engine goes first because it writes the settings file as it ends; removing the folder
    // then leaves the next case nothing but what it saves itself.
    e.reset();
    std::filesystem::remove_all(dir);
  }
}

TEST_F(Title, QuitEndsTheApplication) {
  start();
  frames(1);
  press("quit");
  frames(2);
  EXPECT_TRUE(eng::Display::of(*e).quit_requested());
}

TEST_F(Title, StartAndQuitBehindTheOpenPanelAreDroppedAndWorkAgainOnceItCloses) {
  start();
  frames(1);
  EXPECT_FALSE(panel_open()) << "the panel hides itself once it has chosen the scene";
  press("options");
  frames(2);
  ASSERT_TRUE(panel_open());
  EXPECT_TRUE(tf().On);
  press("start");
  frames(2);
  press("quit");
  frames(2);
  EXPECT_EQ(e->scene_name(), "title");
  EXPECT_FALSE(eng::Display::of(*e).quit_requested());
  press("options-close");
  frames(2);
  EXPECT_FALSE(panel_open());
  // A marker left standing by the dropped presses would load the scene now that the panel no
  // longer blocks it.
  EXPECT_EQ(e->scene_name(), "title") << "closing the panel does not start a press made behind it";
  press("start");
  frames(2);
  EXPECT_EQ(e->scene_name(), "lifecycle");
}

TEST_F(Title, EachTutorialClickTogglesOnceAndTheChoiceReachesTheFile) {
  start();
  frames(1);
  EXPECT_TRUE(text_on("/Options/On"));
  EXPECT_FALSE(text_on("/Options/Off"));
  press("options");
  frames(2);
  press("tutorial");
  frames(3);
  // On stands for the tutorial being switched off: the "off" text shows, Tut becomes true and the
  // title gets the scene in `newt`.
  EXPECT_TRUE(om().On);
  EXPECT_TRUE(SaveInfo::control->Tut) << "written to the holder at once";
  EXPECT_EQ(tf().levelToLoad, "playground");
  EXPECT_TRUE(text_on("/Options/Off"));
  EXPECT_FALSE(text_on("/Options/On"));
  EXPECT_TRUE(text_on("/Options/Caption"));
  run_for(1);
  EXPECT_TRUE(om().On) << "one click, one toggle";
  press("tutorial");
  run_for(1);
  EXPECT_FALSE(om().On);
  EXPECT_EQ(tf().levelToLoad, "lifecycle");
  // A third click, so that the value saved differs from the authored false and the restart below
  // can tell the two apart.
  press("tutorial");
  run_for(1);
  EXPECT_TRUE(om().On);

  e.reset();  // the end of the application writes the file
  game::PlayerData d;
  std::string err;
  ASSERT_TRUE(game::PlayerData::from_bytes(slurp(dir / SaveInfo::kFileName), d, err)) << err;
  EXPECT_TRUE(d.Tut);
  start();
  frames(1);
  EXPECT_EQ(tf().levelToLoad, "playground");
}

TEST_F(Title, ArrowKeysWrapTheRowsAndAClickAwayFromTheTutorialRowWaitsForIt) {
  start();
  frames(1);
  press("options");
  frames(2);
  // 0 -> 1 -> 2, then the click waits until the selection is back on row 0.
  key(eng::Key::Down);
  frames(2);
  key(eng::Key::Down);
  frames(2);
  ASSERT_EQ(om().which, 2);
  // The click stays pending on row 2 and on row 3. The step down from 3 wraps to 0, and there it
  // is taken.
  press("tutorial");
  run_for(1);
  EXPECT_FALSE(om().On);
  key(eng::Key::Down);
  frames(2);
  EXPECT_EQ(om().which, 3);
  key(eng::Key::Down);
  frames(2);
  EXPECT_EQ(om().which, 0);
  EXPECT_TRUE(om().On) << "taken on the frame the selection wrapped to row 0";
  key(eng::Key::Up);
  frames(2);
  EXPECT_EQ(om().which, 3);

  // Without the tutorial row the rows are 1 to 3.
  om().other = true;
  key(eng::Key::Down);
  frames(2);
  EXPECT_EQ(om().which, 1);
  key(eng::Key::Up);
  frames(2);
  EXPECT_EQ(om().which, 3);
}

TEST(SceneNames, AMissingSceneNameFailsTheLoadNamingTheComponentAndField) {
  eng::Engine e(eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1});
  // Two faults on purpose, a misspelt scene name and one left out. Both messages are looked for in
  // the one exception, so the load has to gather its problems instead of stopping at the first.
  Json doc = {{"objects",
               {{{"name", "Title"},
                 {"components", {{{"type", "TitleFlashes"}, {"levelToLoad", "tutorail"}}}}},
                {{"name", "Pause"}, {"components", {{{"type", "PauseMenu"}}}}}}}};
  try {
    e.load_scene_json("title", doc);
    FAIL() << "loaded";
  } catch (const eng::SceneError& ex) {
    std::string what = ex.what();
    EXPECT_NE(what.find("/Title: TitleFlashes: levelToLoad: there is no scene \"tutorail\""),
              std::string::npos)
        << what;
    EXPECT_NE(what.find("/Pause: PauseMenu: levelToLoad: no scene named"), std::string::npos) << what;
  }
}

}  // namespace
