// The head's tagged contacts through the real contact pass: cover, water, rocks, a boar's
// attack area and grass overlays.
#include <gtest/gtest.h>

#include "game/snake/cover.h"
#include "platform/physics2d/physics2d.h"
#include "snake_fixture.h"

using snake_test::SnakeWorld;

namespace {

struct HeadContacts : SnakeWorld {
  eng::CircleCollider2D* headG = nullptr;
  eng::CircleCollider2D* headN = nullptr;

  void SetUp() override {
    SnakeWorld::SetUp();
    head_go->set_active(false);
    // The head's trigger area, and the two colliders it switches between on children.
    auto* areac = head_go->add_component<eng::CircleCollider2D>();
    areac->radius = 0.55f;
    areac->isTrigger = true;
    headG = e.create_object("HeadCollider", head_go)->add_component<eng::CircleCollider2D>();
    headG->radius = 0.5f;
    auto* rockc = e.create_object("RockCollider", head_go);
    headN = rockc->add_component<eng::CircleCollider2D>();
    headN->radius = 0.3f;
    headN->set_enabled(false);
    head->HeadG = headG;
    head->headN = headN;
    head_go->set_active(true);
    settle();
  }
  eng::GameObject* area(const char* tag, eng::Vec2 at, float r) {
    auto* g = e.create_object(tag);
    g->set_tag(tag);
    g->set_position({at.x, at.y, 0});
    auto* c = g->add_component<eng::CircleCollider2D>();
    c->radius = r;
    c->isTrigger = true;
    return g;
  }
  void go_to(eng::Vec2 p) {
    head_go->set_position({p.x, p.y, 0});
    frames(1);
  }
};

TEST_F(HeadContacts, TwoOverlappingCoverAreas) {
  area("Hide", {20, 0}, 2);
  area("Hide", {23, 0}, 2);
  go_to({21.5f, 0});  // in both
  EXPECT_TRUE(head->hidden);
  go_to({24, 0});  // left the first, still in the second
  // The leave clears the flag; the other area's stay sets it again in the same pass
  // or the next one.
  frames(1);
  EXPECT_TRUE(head->hidden);
  go_to({40, 0});
  EXPECT_FALSE(head->hidden);
}

TEST_F(HeadContacts, WaterAllowsDrinking) {
  area("Agua", {0, 30}, 3);
  go_to({0, 29});
  EXPECT_TRUE(head->CanDrink);
  go_to({0, 40});
  EXPECT_FALSE(head->CanDrink);
}

TEST_F(HeadContacts, RocksSwitchTheHeadCollider) {
  area("Rock", {-20, 0}, 2);
  go_to({-20, 0.5f});
  EXPECT_TRUE(headN->enabled());
  EXPECT_FALSE(headG->enabled());
  go_to({-40, 0});
  EXPECT_FALSE(headN->enabled());
  EXPECT_TRUE(headG->enabled());
  // While held, both are off whatever the rocks say; afterwards HeadG comes back first.
  head->biting = true;
  go_to({-20, 0.5f});
  frames(2);
  EXPECT_FALSE(headN->enabled());
  EXPECT_FALSE(headG->enabled());
  head->biting = false;
  frames(1);
  EXPECT_TRUE(headG->enabled());
}

TEST_F(HeadContacts, ABoarAreaHitsOncePerEntry) {
  auto* boar = area("BoarB", {0, -20}, 1.5f);
  go_to({0, -20});
  frames(1);
  EXPECT_FLOAT_EQ(head->health, 95);
  run_for(2);
  EXPECT_FLOAT_EQ(head->health, 95) << "staying inside does not hit again";
  boar->set_active(false);
  frames(1);
  boar->set_active(true);
  frames(2);
  EXPECT_FLOAT_EQ(head->health, 90);
}

TEST_F(HeadContacts, GrassShowsItsOverlayWhileUncoveredColliderIsInside) {
  auto* grass = area("Hide", {10, -10}, 2);
  auto* overlay = e.create_object("Overlay", grass);
  overlay->set_active(false);
  grass->add_component<game::GrassC>()->grassc = overlay;
  auto* unc = e.create_object("Uncover", head_go);
  unc->set_tag("Unc");
  auto* uc = unc->add_component<eng::CircleCollider2D>();
  uc->radius = 0.3f;
  uc->isTrigger = true;
  go_to({10, -10});
  EXPECT_TRUE(overlay->active_self());
  go_to({30, -10});
  EXPECT_FALSE(overlay->active_self());
}

}  // namespace
