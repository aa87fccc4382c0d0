// The main camera: which camera it is, and its world <-> screen mapping.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../ui/ui_fixture.h"
#include "platform/core/state.h"

using eng::Camera;
using eng::Vec3;

namespace {

// Pins down how an orthographic camera maps world points to screen pixels and back, how the main
// camera is picked, and how the display service holds its values. The camera tests build cameras
// through the fixture and read the mapping or Camera::main straight after each change. The display
// tests make their own engine, change it through static calls such as QualitySettings and
// Application, and read the result from that engine's Display. DisplayState carries the same
// values to the state dump and back, with a step between a write and its check.
struct CameraTest : test_support::UiScene {};

// A unit is height / (2 * ortho) pixels, offsets start from the screen centre, and z is the
// distance from the camera. In the last case 720 / 40 = 18, so x = 640 + (5 - 3) * 18 = 676 and z
// = 2 - (-10) = 12.
TEST_F(CameraTest, WorldToScreenFollowsTheCameraObjectAtEveryScreenSize) {
  struct Case {
    int w, h;
    float ortho;
    Vec3 cam, world, screen;
  };
  const Case cases[] = {
      // The camera's own position is the screen centre.
      {1280, 720, 5, {0, 0, -10}, {0, 0, 0}, {640, 360, 10}},
      // 720 px over 10 units: 72 px a unit; y up.
      {1280, 720, 5, {0, 0, -10}, {1, 2, 0}, {712, 504, 10}},
      // The view follows the camera's object.
      {1280, 720, 5, {10, -4, -10}, {10, -4, 0}, {640, 360, 10}},
      {1280, 720, 5, {10, -4, -10}, {9, -5, 0}, {568, 288, 10}},
      // A phone shape: 1080 px over 10 units is 108 px a unit.
      {2340, 1080, 5, {0, 0, -10}, {-2, 1, 0}, {954, 648, 10}},
      // A wider view: orthographic size 20 gives 18 px a unit at 720.
      {1280, 720, 20, {3, 3, -10}, {5, 3, 2}, {676, 360, 12}},
  };
  for (const Case& c : cases) {
    screen(c.w, c.h);
    Camera* cam = camera(c.cam, c.ortho);
    Vec3 s = cam->world_to_screen(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    // The depth in s.z has to go back in too, since it is what restores the world z: 12 - 10 = 2
    // in the last case.
    Vec3 back = cam->screen_to_world(s);
    EXPECT_NEAR(back.x, c.world.x, 1e-4);
    EXPECT_NEAR(back.y, c.world.y, 1e-4);
    EXPECT_NEAR(back.z, c.world.z, 1e-4);
    EXPECT_FLOAT_EQ(cam->aspect(), float(c.w) / c.h);
    e.destroy(&cam->game_object());
  }
}

TEST_F(CameraTest, MovingTheCameraObjectMovesTheView) {
  Camera* cam = camera({0, 0, -10});
  auto* holder = object("Holder");
  cam->game_object().set_parent(holder);
  // The camera now stands at x = 4 through its parent alone. A view that ignored the parent would
  // put the point at 640 + 4 * 72 = 928.
  holder->set_position({4, 0, 0});
  EXPECT_NEAR(cam->world_to_screen({4, 0, 0}).x, 640, 1e-3);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstActiveOne) {
  EXPECT_EQ(Camera::main(e), nullptr);
  Camera* a = camera({}, 5, "Untagged");
  Camera* b = camera({}, 5, "Untagged");
  EXPECT_EQ(Camera::main(e), a);
  Camera* tagged = camera({}, 5, "MainCamera");
  EXPECT_EQ(Camera::main(e), tagged);
  // A tag counts only while its camera is enabled, so the choice falls back to the oldest untagged
  // one.
  tagged->set_enabled(false);
  EXPECT_EQ(Camera::main(e), a);
  a->game_object().set_active(false);
  EXPECT_EQ(Camera::main(e), b);
  // What remains is a disabled tagged camera and one on an inactive object, and neither qualifies.
  e.destroy(&b->game_object());
  EXPECT_EQ(Camera::main(e), nullptr);
  tagged->set_enabled(true);
  EXPECT_EQ(Camera::main(e), tagged);
}

// The height divides the pixels per unit, so zero has no mapping. The error must name both the
// field and the object's path.
TEST_F(CameraTest, SceneDataRejectsAViewWithoutHeight) {
  try {
    e.load_scene_json("cams", eng::Json::parse(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 0}]}]})"));
    FAIL() << "a zero-height view loaded";
  } catch (const eng::SceneError& ex) {
    EXPECT_NE(std::string(ex.what()).find("orthographicSize"), std::string::npos) << ex.what();
    EXPECT_NE(std::string(ex.what()).find("/Cam"), std::string::npos) << ex.what();
  }
}

TEST(DisplayTest, KeepsQualityInRangeAndTheScreenAtLeastOnePixel) {
  eng::Engine e;
  auto& d = eng::Display::of(e);
  EXPECT_EQ(d.quality_level(), 3);
  const std::pair<int, int> levels[] = {{0, 0}, {2, 2}, {3, 3}, {7, 3}, {-1, 0}};
  // Levels run from 0 to 3, and requests outside are clamped to the nearer end: 7 gives 3, -1
  // gives 0.
  for (auto [asked, got] : levels) {
    eng::QualitySettings::SetQualityLevel(asked);
    EXPECT_EQ(eng::QualitySettings::GetQualityLevel(), got) << asked;
  }
  d.set_screen({0, -5});
  EXPECT_EQ(d.screen(), (eng::ScreenInfo{1, 1}));
  EXPECT_EQ(eng::Screen::width(), 1);
  eng::Cursor::setVisible(false);
  EXPECT_FALSE(d.cursor_visible());
  EXPECT_FALSE(d.quit_requested());
  // Quitting only raises a flag on the service; the engine object stays usable.
  eng::Application::Quit();
  EXPECT_TRUE(d.quit_requested());
}

}  // namespace

namespace {

TEST(DisplayStateTest, ShowsTheServiceInTheDumpAndTakesSetsBack) {
  eng::Engine e;
  e.load_scene_json("menu", eng::Json::parse(R"({"objects": [
    {"name": "Display", "components": [{"type": "DisplayState"}]}]})"));
  auto& d = eng::Display::of(e);
  d.set_screen({2340, 1080});
  eng::QualitySettings::SetQualityLevel(1);
  eng::Application::Quit();
  e.step(1.f / 60);
  auto comp = eng::dump_state(e)["objects"][0]["components"][0];
  EXPECT_EQ(comp["screenWidth"], 2340);
  EXPECT_EQ(comp["qualityLevel"], 1);
  EXPECT_EQ(comp["quitRequested"], true);
  // Written from outside, as --set and the input script's `set` do.
  EXPECT_EQ(eng::apply_set(e, "/Display:DisplayState.qualityLevel", "9"), "");
  // The object path may be left out, and the component type alone then finds the target.
  EXPECT_EQ(eng::apply_set(e, "DisplayState.cursorVisible", "false"), "");
  e.step(1.f / 60);
  EXPECT_EQ(d.quality_level(), 3);  // clamped by the service, and shown so
  EXPECT_FALSE(d.cursor_visible());
  EXPECT_EQ(eng::dump_state(e)["objects"][0]["components"][0]["qualityLevel"], 3);
}

}  // namespace
