// Canvas scaling, the anchored layout, and the screen <-> canvas conversions that place
// prompts over world targets.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/state.h"
#include "platform/ui/ui_draw.h"
#include "ui_fixture.h"

using eng::Canvas;
using eng::RectTransform;
using eng::Vec2;
using eng::Vec3;

namespace {

struct CanvasTest : test_support::UiScene {};

void expect_near(Vec2 got, Vec2 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST_F(CanvasTest, ScaleFactorBlendsWidthAndHeightRatiosInLogSpace) {
  struct Case {
    int w, h;
    float match, factor;
  };
  const Case cases[] = {
      {1280, 720, 0, 1},
      {1280, 720, 1, 1},
      {2340, 1080, 0, 1.828125f},  // follows the width
      {2340, 1080, 1, 1.5f},       // follows the height
      {2340, 1080, 0.5f, std::sqrt(1.828125f * 1.5f)},
      {720, 1280, 0.5f, 1},  // a portrait screen: 0.5625 and 1.78 meet at 1
      {640, 360, 0.3f, 0.5f},
      {2340, 1080, 1.7f, 1.5f},  // a factor outside 0..1 is used clamped
      {2340, 1080, -2, 1.828125f},
      {2340, 1080, NAN, 1.828125f},
  };
  Canvas* c = canvas();
  auto* scaler = c->game_object().get_component<eng::CanvasScaler>();
  for (const Case& k : cases) {
    screen(k.w, k.h);
    scaler->matchWidthOrHeight = k.match;  // settable at run time, as the display panel does
    EXPECT_NEAR(c->scale_factor(), k.factor, 1e-5) << k.w << "x" << k.h << " m=" << k.match;
    eng::Rect r = c->rect();
    EXPECT_NEAR(r.width, k.w / k.factor, 1e-2);
    EXPECT_NEAR(r.x, -r.width / 2, 1e-3);
  }
}

TEST_F(CanvasTest, ScreenToCanvasPointRoundTripsAtEverySizeAndMatchFactor) {
  const std::pair<int, int> sizes[] = {{1280, 720}, {2340, 1080}, {800, 600}, {1080, 2340}};
  const float matches[] = {0, 0.3f, 1};
  const Vec2 points[] = {{0, 0}, {640, 360}, {1279, 1}, {37.5f, 700.25f}, {-50, 3000}};
  eng::Camera* cam = camera({3, -2, -10}, 7);
  for (bool camera_mode : {false, true}) {
    Canvas* c = canvas(0, camera_mode ? cam : nullptr);
    // A turned, scaled panel inside an anchored holder: the conversion goes through both.
    RectTransform* holder =
        element(&c->game_object(), {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {400, 300});
    RectTransform* panel =
        element(&holder->game_object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 5}, {-40, -40});
    panel->game_object().set_local_rotation(eng::Quat::z_rotation(25));
    panel->game_object().set_local_scale({1.5f, 0.8f, 1});
    for (auto [w, h] : sizes) {
      screen(w, h);
      for (float m : matches) {
        c->game_object().get_component<eng::CanvasScaler>()->matchWidthOrHeight = m;
        for (const eng::GameObject* target :
             {&c->game_object(), &holder->game_object(), &panel->game_object()}) {
          for (Vec2 p : points) {
            std::string what = std::to_string(w) + "x" + std::to_string(h) +
                               " m=" + std::to_string(m) + " " + target->name() +
                               (camera_mode ? " camera" : " overlay");
            Vec2 local;
            ASSERT_TRUE(eng::screen_point_to_local_point(*target, p, local)) << what;
            expect_near(eng::local_point_to_screen_point(*target, local), p, 2e-3f, what);
          }
        }
        // The holder's top-right corner keeps its margins in canvas units on any screen.
        float k = c->scale_factor();
        expect_near(eng::local_point_to_screen_point(holder->game_object(), {0, 0}),
                    {w - 20 * k, h - 30 * k}, 2e-3f, "corner");
        // Canvas units <-> screen through the canvas itself.
        expect_near(c->local_to_screen(c->screen_to_local({100, 200})), {100, 200}, 2e-3f,
                    "canvas");
      }
    }
    e.destroy(&c->game_object());
  }
}

// What the prompts do each frame: the world target's screen point, as a local point of
// the canvas, back into world space through the canvas's transform.
Vec3 world_to_ui_space(Canvas& canvas, Vec3 world_pos) {
  Vec2 screen = eng::Camera::main()->world_to_screen(world_pos).xy();
  Vec2 local;
  eng::screen_point_to_local_point(canvas.game_object(), screen, canvas.camera(), local);
  return canvas.game_object().transform_point({local, 0});
}

TEST_F(CanvasTest, AnElementPlacedOverAWorldTargetShowsOverItAndStaysPut) {
  eng::Camera* main = camera({5, 5, -10}, 5);
  screen(2340, 1080);
  for (bool camera_mode : {false, true}) {
    Canvas* c = canvas(0.5f, camera_mode ? main : nullptr);
    RectTransform* prompt =
        element(&c->game_object(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {120, 40});
    const Vec3 target{7, 4, 0};
    prompt->game_object().set_position(world_to_ui_space(*c, target));
    Vec2 want = main->world_to_screen(target).xy();
    expect_near(prompt->screen_rect().center(), want, 1e-2f, "placed");
    // The layout passes of later frames keep the placement (it became the anchored
    // position), and the camera moving on carries a camera canvas along with it.
    frame();
    eng::layout_ui(e);
    expect_near(prompt->screen_rect().center(), want, 1e-2f, "next frame");
    main->game_object().set_position({6, 5, -10});
    prompt->game_object().set_position(world_to_ui_space(*c, target));
    expect_near(prompt->screen_rect().center(), main->world_to_screen(target).xy(), 1e-2f,
                "after the camera moved");
    e.destroy(&c->game_object());
  }
}

TEST_F(CanvasTest, HudAnchorsHoldAtWidescreenAndPhoneShapes) {
  Canvas* c = canvas(0.5f);
  auto* hud = &c->game_object();
  // Meter bar in the top-left corner, stretching banner along the top, move stick in
  // the bottom-left, bite button in the bottom-right.
  RectTransform* bar = element(hud, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {300, 24}, "Bar");
  RectTransform* banner = element(hud, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 60}, "Banner");
  RectTransform* stick = element(hud, {0, 0}, {0, 0}, {0, 0}, {40, 40}, {220, 220}, "Stick");
  RectTransform* bite = element(hud, {1, 0}, {1, 0}, {1, 0}, {-40, 40}, {160, 160}, "Bite");
  for (auto [w, h] : {std::pair{1280, 720}, {2340, 1080}}) {
    screen(w, h);
    float k = c->scale_factor();
    std::string at = std::to_string(w) + "x" + std::to_string(h);
    eng::Rect b = bar->screen_rect();
    EXPECT_NEAR(b.x, 20 * k, 1e-2) << at;
    EXPECT_NEAR(b.y_max(), h - 20 * k, 1e-2) << at;
    EXPECT_NEAR(b.width, 300 * k, 1e-2) << at;
    eng::Rect top = banner->screen_rect();
    EXPECT_NEAR(top.x, 20 * k, 1e-2) << at;
    EXPECT_NEAR(top.x_max(), w - 20 * k, 1e-2) << at;
    EXPECT_NEAR(top.y_max(), h, 1e-2) << at;
    eng::Rect s = stick->screen_rect(), r = bite->screen_rect();
    EXPECT_NEAR(s.x, 40 * k, 1e-2) << at;
    EXPECT_NEAR(s.y, 40 * k, 1e-2) << at;
    EXPECT_NEAR(r.x_max(), w - 40 * k, 1e-2) << at;
    EXPECT_NEAR(r.y, 40 * k, 1e-2) << at;
    EXPECT_LT(s.x_max(), r.x) << at;  // the thumbs' controls never overlap
  }
}

TEST_F(CanvasTest, LayoutComesFromSceneDataAndFaultsNameTheField) {
  e.load_scene_json("hud", eng::Json::parse(R"({"objects": [
    {"name": "HUD", "components": [
      {"type": "CanvasScaler", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
      {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 2}],
     "children": [
      {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1],
        "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [20, -20],
        "sizeDelta": [300, 24]}]}]}]})"));
  screen(2340, 1080);  // height-matched: 1.5
  auto* bar = e.find("/HUD/Bar")->get_component<RectTransform>();
  eng::Rect b = bar->screen_rect();
  EXPECT_NEAR(b.x, 30, 1e-3);
  EXPECT_NEAR(b.y_max(), 1080 - 30, 1e-3);
  auto dump = eng::dump_state(e);
  EXPECT_EQ(dump["objects"][0]["components"][1]["renderMode"], "ScreenSpaceOverlay");

  const std::pair<const char*, const char*> faults[] = {
      {R"({"type": "Canvas", "renderMode": "WorldSpace"})", "renderMode"},
      {R"({"type": "CanvasScaler", "referenceResolution": [0, 720]})", "referenceResolution"},
      {R"({"type": "RectTransform", "pivot": [1]})", "pivot"},
  };
  for (auto [comp, field] : faults) {
    eng::Engine other;
    std::string err;
    try {
      other.load_scene_json("bad", eng::Json::parse(std::string(R"({"objects": [{"name": "UI",
          "components": [)") + comp + "]}]}"));
    } catch (const eng::SceneError& ex) {
      err = ex.what();
    }
    EXPECT_NE(err.find(field), std::string::npos) << comp << " -> " << err;
    EXPECT_NE(err.find("/UI"), std::string::npos) << err;
  }
}

}  // namespace
