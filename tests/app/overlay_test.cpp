// The front end's own panels fit the window at every shape it is played at: nothing off
// screen, no line wider than its column.
#ifdef SNEK_WINDOW

#include <gtest/gtest.h>

#include "app/sdl/offscreen.h"
#include "app/sdl/overlay.h"
#include "app/sdl/prefs_panel.h"
#include "app_fixture.h"

namespace {

TEST(Overlays, FitTheWindowAndTheirColumnsAtEveryShape) {
  test_support::TempContent content;
  std::string err;
  // Needed just for its text measuring, so 64 x 64 will do; the panels are laid out for the sizes
  // below, which are passed as plain numbers.
  auto shot = app::sdl::Offscreen::create(64, 64, content.paths(), err);
  ASSERT_TRUE(shot) << err;
  auto& texts = shot->drawer().texts();
  // Wide, nearly square and upright windows, from small to very large, as a panel that fits one
  // shape can overflow another.
  const std::pair<int, int> shapes[] = {{1280, 720}, {2340, 1080}, {640, 360},
                                        {800, 600},  {1080, 1920}, {3840, 2160}};
  app::sdl::Preferences prefs;
  prefs.touch = app::sdl::Preferences::Touch::Auto;  // the longest value
  app::sdl::PrefsPanel panel(prefs);
  for (auto [w, h] : shapes) {
    for (auto& items : {app::sdl::help_overlay(w, h), app::sdl::held_overlay(w, h),
                        app::sdl::hint_overlay(w, h, 1), panel.draw(w, h)}) {
      ASSERT_FALSE(items.empty());
      for (const eng::DrawItem& it : items) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + it.text.text);
        if (it.kind == eng::DrawItem::Kind::Quad) {
          // A quad is stored as centre and size, so its edges are worked out here; half a pixel of
          // slack allows for rounding.
          EXPECT_GE(it.quad.center.x - it.quad.size.x / 2, -0.5f);
          EXPECT_LE(it.quad.center.x + it.quad.size.x / 2, w + 0.5f);
          EXPECT_GE(it.quad.center.y - it.quad.size.y / 2, -0.5f);
          EXPECT_LE(it.quad.center.y + it.quad.size.y / 2, h + 0.5f);
          continue;
        }
        const eng::Rect& r = it.text.rect;
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x_max(), w);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.y_max(), h);
        int tw = 0, th = 0;
        // Measured with the real font at the size rounded to whole pixels. The width has to fit
        // exactly, while the height may run over by 2 pixels.
        ASSERT_TRUE(texts.measure(it.text.text, static_cast<int>(std::lround(it.text.font_size)),
                                  tw, th, app::sdl::Font::Body));
        EXPECT_LE(tw, r.width) << "wider than its column";
        EXPECT_LE(th, r.height + 2) << "taller than its row";
      }
    }
  }
}

}  // namespace

#endif  // SNEK_WINDOW
