// The SDL drawing backend, offscreen: sprites, texts and filled bars land on the pixels
// the scene puts them at; missing art is a placeholder; textures are made once per size.
#ifdef SNEK_WINDOW

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sdl/offscreen.h"
#include "app_fixture.h"
#include "platform/backend/display.h"
#include "platform/draw/draw_system.h"

using test_support::blue;
using test_support::green;
using test_support::red;

namespace draw_test {

// 320 x 180 pixels, a camera 10 units high: 18 pixels a unit, the origin at (160, 90).
const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#000000"}]},
  {"name": "Blue", "position": [2, -1],
   "components": [{"type": "SpriteRenderer", "sprite": "block", "size": [2, 2],
                   "color": [0.1, 0.3, 1, 1]}]},
  {"name": "Turned", "position": [-5, -2], "rotation": 45,
   "components": [{"type": "SpriteRenderer", "sprite": "block", "size": [2, 2],
                   "color": [1, 0, 0, 1]}]},
  {"name": "Ghost", "position": [6, -3],
   "components": [{"type": "SpriteRenderer", "sprite": "ghost", "size": [2, 2]}]},
  {"name": "HUD", "components": [
     {"type": "Canvas", "renderMode": "ScreenSpaceOverlay"},
     {"type": "CanvasScaler", "referenceResolution": [320, 180], "matchWidthOrHeight": 1}],
   "children": [
     {"name": "Title", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
         "pivot": [0.5, 0.5], "anchoredPosition": [0, -30], "sizeDelta": [200, 50]},
        {"type": "Text", "text": "HI", "fontSize": 40, "color": "#ffffff",
         "alignment": "Center"}]},
     {"name": "Bar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "pivot": [0.5, 0.5], "anchoredPosition": [60, 20], "sizeDelta": [100, 20]},
        {"type": "Image", "sprite": "block", "color": [0, 1, 0, 1], "fillAmount": 0.5}]}]}
]})";

struct DrawTest : ::testing::Test {
  test_support::TempContent content;
  eng::Engine e{eng::Engine::Config{content.dir, {}, 1}};
  std::unique_ptr<app::sdl::Offscreen> shot;

  void SetUp() override {
    std::string err;
    shot = app::sdl::Offscreen::create(320, 180, content.paths(), err);
    ASSERT_TRUE(shot) << err;
    eng::Display::of(e).set_screen({320, 180});
    e.load_scene_json("fixture", eng::Json::parse(kScene));
  }
  void frame() {
    shot->drawer().draw(eng::build_draw_list(e));
    shot->drawer().end_frame();
  }
  bool dark(int x, int y) {
    uint32_t p = shot->pixel(x, y);
    return red(p) < 8 && green(p) < 8 && blue(p) < 8;
  }
};

TEST_F(DrawTest, SpritesLandWhereTheCameraPutsThemTintedAndTurned) {
  frame();
  // The blue square: 36 px wide about (196, 108).
  uint32_t c = shot->pixel(196, 108);
  EXPECT_NEAR(red(c), 26, 3);
  EXPECT_NEAR(green(c), 77, 3);
  EXPECT_NEAR(blue(c), 255, 3);
  EXPECT_FALSE(dark(196 - 16, 108 + 16));  // still inside, near a corner
  EXPECT_TRUE(dark(196 + 21, 108));        // just outside its right edge
  EXPECT_TRUE(dark(196, 108 - 21));

  // The red square turned 45 degrees about (70, 126): a diamond reaching 25 px along the
  // axes, so a point 23 px to the right is red and one 15 px off on both axes is not,
  // the other way round from an unturned square.
  uint32_t along = shot->pixel(70 + 23, 126);
  EXPECT_GT(red(along), 200);
  EXPECT_LT(green(along), 20);
  EXPECT_TRUE(dark(70 + 15, 126 + 15));
}

TEST_F(DrawTest, TextIsDrawnCentredInItsRectangleAndNowhereElse) {
  frame();
  // The title's rectangle: x 60..260, y 5..55 (200 x 50 canvas units at one pixel each).
  int count = 0, x0 = 320, x1 = -1;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 320; ++x) {
      uint32_t p = shot->pixel(x, y);
      if (red(p) > 200 && green(p) > 200 && blue(p) > 200) {
        ++count;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        EXPECT_TRUE(x >= 60 && x < 260 && y >= 5 && y < 58) << x << "," << y;
      }
    }
  EXPECT_GT(count, 200);  // two letters at 40 px are a few hundred white pixels
  EXPECT_NEAR((x0 + x1) / 2.0, 160, 3);
  EXPECT_GT(x1 - x0, 30);
}

TEST_F(DrawTest, AFilledBarShowsOnlyItsFilledPart) {
  frame();
  // The bar spans x 10..110, y 150..170 on the window; half of it is filled.
  EXPECT_GT(green(shot->pixel(30, 160)), 240);
  EXPECT_GT(green(shot->pixel(57, 160)), 240);
  EXPECT_TRUE(dark(64, 160));
  EXPECT_TRUE(dark(100, 160));
}

TEST_F(DrawTest, AMissingSpriteIsAPlaceholderReportedOnce) {
  ::testing::internal::CaptureStderr();
  frame();
  frame();
  std::string err = ::testing::internal::GetCapturedStderr();
  // Drawn (its rim at least), never fatal, and said once however often it is drawn.
  bool any = false;
  for (int y = 126; y < 162; ++y)
    for (int x = 250; x < 286; ++x) any = any || !dark(x, y);
  EXPECT_TRUE(any);
  EXPECT_NE(err.find("\"ghost\""), std::string::npos) << err;
  EXPECT_EQ(err.find("\"ghost\""), err.rfind("\"ghost\"")) << err;
}

TEST_F(DrawTest, TexturesAreMadeOncePerSizeWithinABudget) {
  auto& cache = shot->drawer().sprites();
  for (int i = 0; i <= app::sdl::SpriteCache::kBakeAfter; ++i) frame();
  const size_t steady = cache.texture_count();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(cache.texture_count(), steady);

  // A sprite whose size animates asks for a new size every frame: only a few are made
  // per frame, the rest reuse the nearest one.
  for (int w = 40; w < 70; ++w) ASSERT_NE(cache.get("block", w, w), nullptr);
  EXPECT_LE(cache.texture_count(), steady + app::sdl::SpriteCache::kNewPerFrame + 1);
  // What is no longer drawn goes after a while (the sizes above, and the untinted
  // textures that baked tints took over from).
  for (int64_t i = 0; i < app::sdl::SpriteCache::kKeepFrames + 61; ++i) frame();
  EXPECT_LT(cache.texture_count(), steady);
  EXPECT_GT(blue(shot->pixel(196, 108)), 240);  // and what is drawn still is
}

TEST_F(DrawTest, ASteadyTintIsBakedInAndLooksTheSame) {
  frame();
  const uint32_t modulated = shot->pixel(196, 108);
  const size_t before = shot->drawer().sprites().texture_count();
  for (int i = 0; i < app::sdl::SpriteCache::kBakeAfter + 2; ++i) frame();
  EXPECT_GT(shot->drawer().sprites().texture_count(), before);  // the blue square got its own
  const uint32_t baked = shot->pixel(196, 108);
  EXPECT_NEAR(red(baked), red(modulated), 2);
  EXPECT_NEAR(green(baked), green(modulated), 2);
  EXPECT_NEAR(blue(baked), blue(modulated), 2);

  // A tint that changes every frame (a fade) is never baked: no texture per colour.
  auto& cache = shot->drawer().sprites();
  const size_t settled = cache.texture_count();
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(cache.get("block", 36, 36, 0xff000000u | static_cast<uint32_t>(i)), nullptr);
    cache.end_frame();
  }
  EXPECT_LE(cache.texture_count(), settled + 1);
}

TEST_F(DrawTest, ChangingTextsDoNotPileUpTextures) {
  auto& texts = shot->drawer().texts();
  for (int i = 0; i < 400; ++i) {
    ASSERT_NE(texts.get("frame " + std::to_string(i), 20, 0, 0), nullptr);
    texts.end_frame();
  }
  EXPECT_LE(texts.texture_count(), static_cast<size_t>(app::sdl::TextCache::kKeepFrames + 31));
}

TEST_F(DrawTest, AScreenshotIsWrittenWholeOrNotAtAll) {
  frame();
  std::string err;
  const auto file = content.dir / "shot.png";
  ASSERT_TRUE(shot->save_png(file, err)) << err;
  SDL_Surface* back = IMG_Load(file.c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  EXPECT_EQ(back->w, 320);
  EXPECT_EQ(back->h, 180);
  SDL_FreeSurface(back);
  EXPECT_FALSE(std::filesystem::exists(content.dir / "shot.png.part"));
  // Into a folder that is not there: a clear error, and nothing left behind.
  EXPECT_FALSE(shot->save_png(content.dir / "nowhere" / "shot.png", err));
  EXPECT_NE(err.find("nowhere"), std::string::npos) << err;
}

}  // namespace draw_test

#endif  // SNEK_WINDOW
