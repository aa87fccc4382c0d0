// Texts and images as the canvas draws them: meter bars filled from the left, texts at
// the canvas's scale, hierarchy order on a canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/draw/draw_system.h"
#include "platform/ui/graphic.h"
#include "ui_fixture.h"

using eng::DrawItem;
using eng::Image;
using eng::Text;

namespace {

// Puts images and texts on a canvas, builds the draw list and compares its numbers with values
// worked out by hand. SetUp matches the canvas to the screen height, so on a 1080-pixel-high
// screen the 720-unit layout scales by 1.5. Layout positions count upwards in canvas units, while
// draw items hold window pixels counted down from the top. The list is rebuilt on each items()
// call, so a test can change a component and look again.
struct GraphicTest : test_support::UiScene {
  eng::Canvas* hud = nullptr;
  void SetUp() override { hud = canvas(1); }
  std::vector<DrawItem> items() { return eng::build_draw_list(e).items; }
};

TEST_F(GraphicTest, FillAmountIsKeptWithinZeroToOne) {
  auto* bar = object("Bar", &hud->game_object())->add_component<Image>();
  // NaN fails every ordered comparison and can slip through a plain clamp, so it has its own case
  // and must read as 0.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1, 1},   {0, 0},       {1.3f, 1},
                                           {-0.2f, 0},     {NAN, 0}, {INFINITY, 1}};
  for (auto [set, got] : cases) {
    bar->set_fill_amount(set);
    EXPECT_EQ(bar->fill_amount(), got) << set;
  }
  // Values that arrive through data or --set are clamped where they are used.
  e.load_scene_json("bars", eng::Json::parse(R"({"objects": [{"name": "B", "components": [
      {"type": "Image", "fillAmount": 1.8}]}]})"));
  EXPECT_EQ(e.find("/B")->get_component<Image>()->fill_amount(), 1);
}

TEST_F(GraphicTest, APartlyFilledBarShowsItsLeftPart) {
  screen(2340, 1080);  // height-matched: 1.5 screen pixels a canvas unit
  auto* rt = element(&hud->game_object(), {0, 1}, {0, 1}, {0, 1}, {20, -20}, {300, 24});
  auto* bar = rt->game_object().add_component<Image>();
  bar->sprite = "bar_fill";
  bar->color = {0.2f, 0.8f, 0.2f, 1};
  bar->set_fill_amount(0.4f);
  auto list = items();
  ASSERT_EQ(list.size(), 1u);
  const eng::QuadDraw& q = list[0].quad;
  EXPECT_EQ(q.sprite, "bar_fill");
  // Left edge at 30 px, 450 px wide in full, 40% of it shown; top at 30 px from the top.
  EXPECT_NEAR(q.size.x, 180, 1e-3);
  EXPECT_NEAR(q.size.y, 36, 1e-3);
  // The shown part starts at the bar's left edge: 30 + 180 / 2 = 120. Centring it on the full
  // 450-pixel bar would give 255.
  EXPECT_NEAR(q.center.x, 30 + 90, 1e-3);
  EXPECT_NEAR(q.center.y, 30 + 18, 1e-3);
  // The source rectangle is in fractions of the sprite, so the picture is cut at 40% and not
  // squeezed into the narrower quad.
  EXPECT_EQ(q.src, (eng::Rect{0, 0, 0.4f, 1}));
  EXPECT_EQ(q.angle, 0);
  // An empty bar draws nothing at all.
  bar->set_fill_amount(0);
  EXPECT_TRUE(items().empty());
}

TEST_F(GraphicTest, TextsCarryTheirSizeColourAndAlignmentToTheScreen) {
  screen(2340, 1080);
  auto* rt =
      element(&hud->game_object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {400, 50});
  auto* t = rt->game_object().add_component<Text>();
  t->text = "Press to drink";
  t->fontSize = 24;
  t->color = {1, 1, 0, 1};
  t->alignment = eng::TextAlign::Center;
  auto list = items();
  ASSERT_EQ(list.size(), 1u);
  const eng::TextDraw& d = list[0].text;
  EXPECT_EQ(d.text, "Press to drink");
  EXPECT_NEAR(d.font_size, 36, 1e-3);
  EXPECT_EQ(d.align, eng::TextAlign::Center);
  EXPECT_EQ(d.color, t->color);
  // The middle of the screen is 2340 / 2 = 1170, and half of the 400 * 1.5 = 600 pixel width lies
  // to its left.
  EXPECT_NEAR(d.rect.x, 1170 - 300, 1e-3);
  // 100 units up is 150 pixels less in window y, then half the 75-pixel height reaches the top
  // edge: 352.5.
  EXPECT_NEAR(d.rect.y, 540 - 150 - 37.5f, 1e-3);  // window y of the top edge
  EXPECT_NEAR(d.rect.width, 600, 1e-3);
  EXPECT_NEAR(d.rect.height, 75, 1e-3);
}

TEST_F(GraphicTest, ElementsDrawInHierarchyOrderAndHiddenOnesAreLeftOut) {
  auto text = [&](eng::GameObject* parent, const char* s) {
    auto* t = object(s, parent)->add_component<Text>();
    t->text = s;
    return t;
  };
  auto* panel = object("Panel", &hud->game_object());
  panel->add_component<Image>();
  text(panel, "title");
  auto* row = text(panel, "row");
  // Nested under the row, so a depth-first walk must reach it before the footer, its parent's
  // later neighbour.
  text(&row->game_object(), "row.badge");
  text(&hud->game_object(), "footer");
  // Covers both ways to hide: this one switches off just the component, the next the whole object.
  text(&hud->game_object(), "disabled")->set_enabled(false);
  text(&hud->game_object(), "hidden")->game_object().set_active(false);
  std::vector<std::string> got;
  for (const DrawItem& it : items())
    got.push_back(it.kind == DrawItem::Kind::Text ? it.text.text : "image");
  EXPECT_EQ(got, (std::vector<std::string>{"image", "title", "row", "row.badge", "footer"}));
  hud->set_enabled(false);  // a disabled canvas shows nothing
  EXPECT_TRUE(items().empty());
}

TEST_F(GraphicTest, AlignmentAndFontSizeFaultsAreLoadErrors) {
  e.load_scene_json("ok", eng::Json::parse(R"({"objects": [{"name": "T", "components": [
      {"type": "Text", "text": "Day 1", "alignment": "BottomRight", "fontSize": 30}]}]})"));
  EXPECT_EQ(e.find("/T")->get_component<Text>()->alignment, eng::TextAlign::BottomRight);
  for (const char* comp :
       {R"({"type": "Text", "alignment": "Middle"})", R"({"type": "Text", "fontSize": 0})"}) {
    eng::Engine other;
    // Stays empty if the load wrongly succeeds, so the search for the object's path below fails
    // the test in that case too.
    std::string err;
    try {
      other.load_scene_json("bad", eng::Json::parse(std::string(R"({"objects": [{"name": "L",
          "components": [)") + comp + "]}]}"));
    } catch (const eng::SceneError& ex) {
      err = ex.what();
    }
    EXPECT_NE(err.find("/L"), std::string::npos) << comp << " -> " << err;
  }
}

}  // namespace
