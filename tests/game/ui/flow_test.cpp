// The scene flow through the authored scenes and their named controls only: title to
// tutorial or game, the tutorial's lessons, the pause to the title or the end of the
// application; and the saved scaling reaching every canvas of every scene.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../../platform/storage/temp_folder.h"
#include "game/run/player_data.h"
#include "game/run/save_info.h"
#include "game/ui/pause_menu.h"
#include "game/ui/title.h"
#include "game/ui/tutorial.h"
#include "platform/backend/display.h"
#include "platform/input/input.h"

namespace fs = std::filesystem;

namespace {

// Drives whole engines through control names. Each open builds a new engine over the same `dir`,
// so the settings one engine writes as it ends are what the next one reads. A scripted press needs
// frames stepped after it before its effect can be checked.
struct Flow : storage_test::TempFolder {
  std::unique_ptr<eng::Engine> e;
  static constexpr float kDt = 1.f / 60;

  void open(const char* scene) {
    e.reset();  // one engine at a time: the old one ends (and saves) first
    e = std::make_unique<eng::Engine>(eng::Engine::Config{SNEK_SOURCE_DIR, dir, 1});
    e->load_scene_now(scene);
  }
  void TearDown() override {
    e.reset();
    TempFolder::TearDown();
  }
  // Looks the control up in the scene loaded now and refuses a hidden one. A failed ASSERT returns
  // from this helper only; the calling test goes on with its next line.
  void press(const char* control) {
    auto* c = eng::Input::of(*e).find_control(control);
    ASSERT_TRUE(c) << "no control \"" << control << "\" in " << e->scene_name();
    ASSERT_TRUE(c->accepts_input()) << control << " is not shown";
    c->script_press();
  }
  // Keeps the control held until release is called for it. The name must exist in the loaded
  // scene, as the lookup's result is used directly.
  void hold(const char* control, float x = 0, float y = 1) {
    eng::Input::of(*e).find_control(control)->script_hold(x, y);
  }
  void release(const char* control) { eng::Input::of(*e).find_control(control)->script_release(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->step(kDt);
  }
  // Rounds because the float kDt lies slightly above 1/60: 1.5 s divided by it gives just under
  // 90, which a plain cast would cut to 89 frames.
  void run_for(double s) { frames(static_cast<int>(std::lround(s / kDt))); }
  // The game scene the title's options lead to when the tutorial is off.
  std::string game_scene() {
    open("title");
    // A copy of the name, so it outlives the engine ended on the next line. Callers have to open a
    // scene again afterwards.
    std::string s = e->find_all<game::OptionsMenu>().at(0)->newt;
    e.reset();
    return s;
  }
};

TEST_F(Flow, TitleStartsTheTutorialFirstAndTheGameOnceTheOptionsTurnItOff) {
  const std::string game = game_scene();
  open("title");
  run_for(1);
  press("start");
  frames(2);
  EXPECT_EQ(e->scene_name(), "tutorial");

  open("title");
  run_for(1);
  press("options");
  frames(2);
  press("tutorial");
  frames(2);
  press("options-close");
  frames(2);
  press("start");
  frames(2);
  EXPECT_EQ(e->scene_name(), game);
  e.reset();
  // The choice is in the file now: the next start goes straight to the game.
  open("title");
  run_for(1);
  press("start");
  frames(2);
  EXPECT_EQ(e->scene_name(), game);
}

TEST_F(Flow, PauseInTheGameFreezesTimeAndTheMenuButtonLeadsToTheTitleAtFullSpeed) {
  open(game_scene().c_str());
  run_for(2);
  press("pause");
  frames(2);
  ASSERT_TRUE(game::PauseMenu::pm->paused);
  EXPECT_EQ(e->time_scale(), 0);
  // Taken while paused. The 60 steps that follow still run frames, and the panels below still
  // answer their buttons, but this clock must not move.
  const double t = e->time();
  run_for(1);
  EXPECT_EQ(e->time(), t);
  press("display");
  frames(2);
  press("screen-down");
  frames(2);
  // One step down from 10, the top of the range.
  EXPECT_EQ(game::SaveInfo::control->Change, 9);
  press("quality-1");
  frames(2);
  EXPECT_EQ(eng::Display::of(*e).quality_level(), 1);
  press("display-close");
  frames(2);
  press("resume");
  frames(2);
  EXPECT_FALSE(game::PauseMenu::pm->paused);
  EXPECT_GT(e->time(), t);
  eng::Input::of(*e).tap_key(eng::Key::Escape);  // the back key, the controller's Start
  frames(2);
  ASSERT_TRUE(game::PauseMenu::pm->paused);
  press("menu");
  frames(2);
  EXPECT_EQ(e->scene_name(), "title");
  // The pause set the scale to 0; had that survived the scene change, the title would stand still.
  EXPECT_EQ(e->time_scale(), 1);
  EXPECT_FALSE(game::PauseMenu::pm) << "the title has no pause menu";
}

TEST_F(Flow, QuitFromThePauseEndsTheApplicationAndTheSettingsAreWritten) {
  open(game_scene().c_str());
  run_for(1);
  press("pause");
  frames(2);
  press("display");
  frames(2);
  press("screen-down");
  frames(2);
  press("display-close");
  frames(2);
  press("quit");
  frames(2);
  EXPECT_TRUE(eng::Display::of(*e).quit_requested());
  // Quit has only raised a request so far and the engine still exists. Ending it is what writes
  // the file read back below.
  e.reset();
  game::PlayerData d;
  std::string err;
  ASSERT_TRUE(game::PlayerData::from_bytes(slurp(dir / game::SaveInfo::kFileName), d, err)) << err;
  EXPECT_EQ(d.Change, 9);
}

TEST_F(Flow, TheTutorialMovesOnLessonByLessonAsThePlayerDoesEachThing) {
  open("tutorial");
  auto* steps = e->find_all<game::TutorialSteps>().at(0);
  run_for(2);
  EXPECT_EQ(steps->step, 0) << "the entrance glide is not the player's crawl";
  hold("move");
  run_for(1.5);
  release("move");
  run_for(1.5);
  EXPECT_EQ(steps->step, 1);
  EXPECT_TRUE(e->find("/Lessons/Lesson1")->active_self());
  EXPECT_FALSE(e->find("/Lessons/Lesson0")->active_self());
  hold("turn-right");
  run_for(1.5);
  release("turn-right");
  run_for(1.5);
  EXPECT_EQ(steps->step, 2);
  hold("sprint");
  run_for(0.5);
  release("sprint");
  run_for(1.5);
  EXPECT_EQ(steps->step, 3);
  press("bite");
  run_for(2);
  EXPECT_EQ(steps->step, 4) << "on to the mouse";
}

// Every canvas at the top of a canvas tree, in every scene and prefab, has a Csca beside
// it pointing at its scaler, so the saved scaling applies everywhere.
void canvases_without_csca(const eng::Json& o, const std::string& path, bool under_canvas,
                           std::vector<std::string>& out) {
  // Falls back from the object's name to its prefab, then to "?", so a canvas can still be located
  // in the report, for example as "/Hud/Panel".
  const std::string here = path + "/" + o.value("name", o.value("prefab", std::string("?")));
  bool canvas = false, csca = false;
  for (const auto& c : o.value("components", eng::Json::array())) {
    canvas |= c.value("type", "") == "Canvas";
    csca |= c.value("type", "") == "Csca" && c.value("cs", "") == ".:CanvasScaler";
  }
  // Only the topmost canvas of a tree needs one: the flag handed to the children stays set below a
  // canvas, however deep they lie.
  if (canvas && !under_canvas && !csca) out.push_back(here);
  for (const auto& ch : o.value("children", eng::Json::array()))
    canvases_without_csca(ch, here, under_canvas || canvas, out);
}

TEST(Scaling, EveryCanvasOfEverySceneAndPrefabHasACscaBesideIt) {
  std::vector<std::string> missing;
  int canvases = 0;
  // directory_iterator does not descend, so the prefab folder inside the scene folder is listed
  // separately.
  for (const char* folder : {"scenes", "scenes/prefabs"}) {
    for (const auto& f : fs::directory_iterator(fs::path(SNEK_SOURCE_DIR) / folder)) {
      if (f.path().extension() != ".json") continue;
      std::ifstream in(f.path());
      eng::Json doc = eng::Json::parse(in);
      std::vector<std::string> here;
      // A scene keeps its roots under "objects"; a document without that key is itself one object
      // and is wrapped so that both are walked alike.
      const eng::Json roots = doc.contains("objects") ? doc["objects"] : eng::Json::array({doc});
      for (const auto& r : roots) canvases_without_csca(r, "", false, here);
      for (auto& h : here) missing.push_back(std::string(folder) + "/" + f.path().filename().string() + ": " + h);
      // Adds at most one for a file, so this counts files and not canvases. The quotes in the
      // search keep "CanvasScaler" from matching.
      canvases += static_cast<int>(doc.dump().find("\"Canvas\"") != std::string::npos);
    }
  }
  // Without this the test would also pass if the folders held no canvases to look at.
  EXPECT_GT(canvases, 3);
  EXPECT_TRUE(missing.empty()) << "canvases without a Csca (add {\"type\": \"Csca\", \"cs\": "
                                  "\".:CanvasScaler\"} beside each):\n"
                               << testing::PrintToString(missing);
}

}  // namespace
