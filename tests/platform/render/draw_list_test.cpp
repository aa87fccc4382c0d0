// What the frame hands to the backend: which sprites, in which order, where, and the
// user interface on top.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../ui/ui_fixture.h"
#include "platform/draw/draw_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/world_draw.h"
#include "platform/ui/graphic.h"

using eng::DrawItem;
using eng::SpriteRenderer;
using eng::Vec3;

namespace {

// Builds small scenes and checks the resulting draw list: which sprites and texts are in it, in
// what order, and with what window geometry. Most tests compare the names from drawn(), which
// builds a new list at each call, so a change to the scene shows without stepping a frame. The
// backend test instead runs whole frames and looks at what a recording backend received. The
// sprite name test loads scene data in engines of its own.
struct DrawListTest : test_support::UiScene {
  SpriteRenderer* sprite(const char* name, int order, Vec3 pos = {}) {
    auto* r = object(name, nullptr, pos)->add_component<SpriteRenderer>();
    r->sprite = name;
    r->sortingOrder = order;
    return r;
  }
  std::vector<std::string> drawn() {
    std::vector<std::string> out;
    for (const DrawItem& it : eng::build_draw_list(e).items)
      out.push_back(it.kind == DrawItem::Kind::Quad ? it.quad.sprite : "text:" + it.text.text);
    return out;
  }
};

using Names = std::vector<std::string>;

// The sort must be stable over creation order: grass and rock share 0, head and body share 3, and
// each pair keeps the order it was made in.
TEST_F(DrawListTest, SortsBySortingOrderAndKeepsCreationOrderOnTies) {
  camera({0, 0, -10});
  sprite("grass", 0);
  sprite("head", 3);
  sprite("mouse", 2);
  sprite("rock", 0);
  auto* burrow_head = sprite("body", 3);
  sprite("shadow", -1);
  EXPECT_EQ(drawn(), (Names{"shadow", "grass", "rock", "mouse", "head", "body"}));
  // A change of order at run time (the head inside a burrow) moves it at once; ties
  // still follow creation, not the order of the change.
  burrow_head->sortingOrder = 0;
  EXPECT_EQ(drawn(), (Names{"shadow", "grass", "rock", "body", "mouse", "head"}));
}

// One sprite for each reason to be skipped, between two that must remain. None of these changes is
// followed by a step, so the list itself has to honour them.
TEST_F(DrawListTest, LeavesOutDisabledInactiveTransparentAndUnseenSprites) {
  camera({0, 0, -10});
  sprite("shown", 0);
  sprite("disabled", 0)->set_enabled(false);
  sprite("inactive", 0)->game_object().set_active(false);
  auto* parent = object("Parent");
  auto* child = object("child_of_inactive", parent)->add_component<SpriteRenderer>();
  child->sprite = "child_of_inactive";
  // The child stays active itself; only its parent is off. Switching the parent back on returns
  // the child to its place by creation, between "shown" and "edge".
  parent->set_active(false);
  sprite("clear", 0)->color.a = 0;
  sprite("far_away", 0, {100, 0, 0});
  // Just off the right edge (8.9 units) but half of it still in view.
  sprite("edge", 0, {9.3f, 0, 0});
  auto* dead = sprite("destroyed", 0);
  e.destroy(&dead->game_object());
  EXPECT_EQ(drawn(), (Names{"shown", "edge"}));
  parent->set_active(true);
  EXPECT_EQ(drawn(), (Names{"shown", "child_of_inactive", "edge"}));
}

// A copy keeps the sorting order of its template, 1 here, but counts as newly created for ties. It
// therefore follows "later", which was made before it, and still comes before "earlier", whose
// order is 2.
TEST_F(DrawListTest, CopiesDrawAfterEverythingMadeBeforeThem) {
  camera({0, 0, -10});
  auto* tmpl = sprite("marker", 1);
  sprite("later", 1);
  sprite("earlier", 2);
  eng::GameObject* copy = e.instantiate(&tmpl->game_object());
  // A name of its own tells the copy from the template in the list.
  copy->get_component<SpriteRenderer>()->sprite = "copy";
  EXPECT_EQ(drawn(), (Names{"marker", "later", "copy", "earlier"}));
}

// Size is the sprite size times the scale's magnitude times 72: 2 * 1.5 * 72 = 216 wide and 1 * 72
// = 72 high. The negative scale does not give a negative width but sets flip_x, and flipX toggles
// that flag.
TEST_F(DrawListTest, QuadsAreWindowPixelsTurnedAndMirroredLikeTheirObjects) {
  camera({0, 0, -10});  // 72 px a unit at 1280 x 720
  auto* r = sprite("ring", 0, {1, 2, 0});
  r->size = {2, 1};
  r->color = {1, 0, 0, 0.5f};
  r->game_object().set_local_rotation(eng::Quat::z_rotation(30));
  r->game_object().set_local_scale({-1.5f, 1, 1});  // a ring scaled below zero is mirrored
  auto list = eng::build_draw_list(e);
  ASSERT_EQ(list.items.size(), 1u);
  const eng::QuadDraw& q = list.items[0].quad;
  EXPECT_NEAR(q.center.x, 640 + 72, 1e-3);
  EXPECT_NEAR(q.center.y, 360 - 144, 1e-3);  // y down on the window
  EXPECT_NEAR(q.size.x, 216, 1e-3);
  EXPECT_NEAR(q.size.y, 72, 1e-3);
  EXPECT_NEAR(q.angle, -30, 1e-3);  // clockwise on the window
  EXPECT_TRUE(q.flip_x);
  EXPECT_FALSE(q.flip_y);
  EXPECT_EQ(q.color, (eng::Color{1, 0, 0, 0.5f}));
  // Each item points back to the component it came from.
  EXPECT_EQ(list.items[0].source, r);
  // flipX on a mirrored object mirrors it back.
  r->flipX = true;
  EXPECT_FALSE(eng::build_draw_list(e).items[0].quad.flip_x);
}

// Three layers are expected: world sprites, then canvases tied to a camera, then overlays. Sorting
// order counts only within a layer, so the sprite at 1000 is still drawn first and the camera
// canvas at 100 stays below the hud.
TEST_F(DrawListTest, CanvasesDrawAboveTheWorldInTheirOwnOrder) {
  camera({0, 0, -10});
  auto label = [&](eng::Canvas* c, const char* text) {
    auto* t = object(text, &c->game_object())->add_component<eng::Text>();
    t->text = text;
    return t;
  };
  eng::Canvas* hud = canvas();
  eng::Canvas* pause = canvas();
  pause->sortingOrder = 5;
  eng::Canvas* world_ui = canvas(0, eng::Camera::main(e));
  world_ui->sortingOrder = 100;  // a camera canvas stays under the overlays
  // Labels are added in another order than the one expected, so creation order alone cannot pass
  // the test.
  label(pause, "paused");
  label(hud, "hud");
  label(world_ui, "prompt");
  sprite("top_sprite", 1000);
  EXPECT_EQ(drawn(), (Names{"top_sprite", "text:prompt", "text:hud", "text:paused"}));
}

// A draw needs both a backend and a reason: a request, or drawing on every frame. The count goes
// 0, then 1 after the request, then 3 after two more frames.
TEST_F(DrawListTest, TheDrawStepHandsTheListToTheBackendOnlyWhenAFrameIsDrawn) {
  eng::Camera* cam = camera({0, 0, -10});
  cam->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  sprite("head", 0);
  eng::RecordingBackend backend;
  frame();  // no backend yet, nothing asked
  eng::DrawSystem::of(e).set_backend(&backend);
  frame();  // headless: no draw unless one is asked for
  EXPECT_EQ(backend.frames, 0);
  e.request_draw();
  frame();
  EXPECT_EQ(backend.frames, 1);
  // The clear colour is taken from the camera, not from a default of the backend.
  EXPECT_EQ(backend.last.clear, cam->backgroundColor);
  EXPECT_EQ(backend.last.screen, (eng::ScreenInfo{1280, 720}));
  ASSERT_EQ(backend.last.items.size(), 1u);
  e.set_draw_every_frame(true);
  frame();
  frame();
  EXPECT_EQ(backend.frames, 3);
}

// Sprites need a camera to turn units into pixels, while an overlay canvas is laid out on the
// screen itself.
TEST_F(DrawListTest, WithoutACameraOnlyTheInterfaceIsDrawn) {
  sprite("head", 0);
  auto* t = object("T", &canvas()->game_object())->add_component<eng::Text>();
  t->text = "day 1";
  EXPECT_EQ(drawn(), (Names{"text:day 1"}));
}

// Folders, dots and dashes are accepted inside a name. Climbing out with "..", a leading or
// trailing slash, a space and a value that is not a string must each stop the scene from loading.
TEST(SpriteField, NamesAreCheckedBeforeTheyBecomePaths) {
  struct Case {
    const char* json;
    bool ok;
    std::string name;
  };
  const Case cases[] = {
      {R"("snake_head")", true, "snake_head"},
      {R"("creatures/mouse-2.v1")", true, "creatures/mouse-2.v1"},
      {"null", true, ""},
      {R"("")", true, ""},
      {R"("../../etc/passwd")", false, ""},
      {R"("/abs")", false, ""},
      {R"("a b")", false, ""},
      {R"("dir/")", false, ""},
      {"3", false, ""},
  };
  // The fragment is pasted unquoted into the document, so a case brings its own quotes and can
  // also be null or a number.
  for (const Case& c : cases) {
    eng::Engine e;
    std::string doc = R"({"objects": [{"name": "S", "components": [
        {"type": "SpriteRenderer", "sprite": )" +
                      std::string(c.json) + "}]}]}";
    std::string err;
    try {
      e.load_scene_json("sprites", eng::Json::parse(doc));
    } catch (const eng::SceneError& ex) {
      err = ex.what();
    }
    EXPECT_EQ(err.empty(), c.ok) << c.json << ": " << err;
    if (c.ok) {
      auto* r = e.find("/S")->get_component<SpriteRenderer>();
      EXPECT_EQ(r->sprite.name, c.name);
    } else {
      EXPECT_NE(err.find("sprite"), std::string::npos) << err;
    }
  }
}

}  // namespace

namespace {

// The limit is inclusive: a sprite with minQuality 1 is drawn at level 1 and dropped at 0. The
// snake, which sets no minimum, stays at the lowest level.
TEST_F(DrawListTest, DecorationIsLeftOutBelowItsQualityLevel) {
  camera({0, 0, -10});
  sprite("snake", 3);
  sprite("flower", 0)->minQuality = 1;
  auto& display = eng::Display::of(e);
  for (int level : {3, 1}) {
    display.set_quality_level(level);
    EXPECT_EQ(drawn(), (Names{"flower", "snake"})) << "level " << level;
  }
  display.set_quality_level(0);
  EXPECT_EQ(drawn(), (Names{"snake"}));
}

}  // namespace
