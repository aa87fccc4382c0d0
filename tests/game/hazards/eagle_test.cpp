// The eagle over a small world: its visits, the decision at the end of one, the dive onto
// a moving snake, and the score scene two seconds after the strike.
#include "game/hazards/eagle.h"

#include <gtest/gtest.h>

#include "../snake/snake_fixture.h"

using game::Eagle;
using game::EagleT;
using game::ER;

namespace {

struct Eagles : snake_test::SnakeWorld {
  EagleT* timer = nullptr;
  Eagle* eagle = nullptr;
  ER* diver = nullptr;
  eng::GameObject* way0 = nullptr;
  eng::GameObject* way1 = nullptr;
  eng::GameObject* off = nullptr;

  void SetUp() override {
    SnakeWorld::SetUp();
    auto* root = e.create_object("Eagles");
    root->set_active(false);
    timer = root->add_component<EagleT>();
    auto* circling = e.create_object("Eagle", root);
    circling->set_active(false);
    eagle = circling->add_component<Eagle>();
    auto* diving = e.create_object("EagleR", root);
    diving->set_active(false);
    diver = diving->add_component<ER>();
    way0 = e.create_object("Way0");
    way0->set_position({-9, 4, 0});
    way1 = e.create_object("Way1");
    way1->set_position({9, -3, 0});
    off = e.create_object("Off");
    off->set_position({0, 60, 0});
    timer->eagles = circling;
    eagle->points = {way0, way1};
    eagle->moveSpeed = 4;
    eagle->eagleshadowpoint = way0;
    eagle->EagleR = diving;
    diver->snek = head;
    diver->moveSpeed = 40;
    diver->WholeSnek = whole;
    diver->Target = head_go;
    diver->OffCamera = off;
    diver->LeveltoLoad = "score";
    root->set_active(true);
    settle();
  }
  // Brings the eagle in now, as its timer would.
  void visit() {
    eagle->game_object().set_active(true);
    frames(1);
  }
};

TEST_F(Eagles, VisitsComeAtTheDrawnIntervals) {
  std::vector<double> visits;
  double t = 0;
  for (int i = 0; i < 2400 && visits.size() < 3; ++i) {
    e.step(1.f);
    t += 1;
    if (eagle->game_object().active_self()) {
      visits.push_back(t);
      eagle->game_object().set_active(false);
    }
  }
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_GE(visits[0], 350 + 2);  // the fixture's two settling seconds come first
  EXPECT_LT(visits[0], 700 + 2 + 1);
  for (size_t i = 1; i < visits.size(); ++i) {
    EXPECT_GE(visits[i] - visits[i - 1], 700);
    EXPECT_LT(visits[i] - visits[i - 1], 1001);
  }
}

TEST_F(Eagles, AHiddenSnakeIsSparedAndTheEagleLeaves) {
  head->hidden = true;
  visit();
  EXPECT_LT(eng::Vec3::distance(eagle->game_object().position(), way0->position()), 0.1f)
      << "the visit starts at the shadow point";
  EXPECT_EQ(eagle->current, 1);
  run_for(29.9);
  EXPECT_TRUE(eagle->game_object().active_self());
  run_for(0.2);
  EXPECT_FALSE(eagle->game_object().active_self());
  EXPECT_FALSE(diver->game_object().active_self());
  run_for(5);
  EXPECT_EQ(head->health, 100);
  EXPECT_TRUE(eng::Ref<eng::GameObject>(whole));
}

TEST_F(Eagles, ASnakeThatLeavesCoverAFrameBeforeTheEndIsTakenOnTheRun) {
  head->hidden = true;
  visit();
  run_for(29.95);
  head->hidden = false;
  // Crawling and sprinting away: the dive still lands on the head.
  joy->script_hold(0, 1);
  joySpr->script_hold(0, 1);
  run_for(0.1);
  ASSERT_TRUE(diver->game_object().active_self());
  eng::Ref<eng::GameObject> snake(whole);
  double t = 0;
  while (snake && t < 5) {
    frames(1);
    t += kDt;
  }
  EXPECT_FALSE(snake) << "the whole snake is taken";
  EXPECT_LT(t, 3);
  EXPECT_EQ(diver->Target.get(), off);
  EXPECT_TRUE(diver->routine_running("Yo"));
  EXPECT_EQ(diver->spawn, 1);
  // It flies off and stands on the point off screen; "Yo" is started once only.
  run_for(1.9 - kDt);
  EXPECT_EQ(e.scene_name(), "") << "not before two seconds";
  run_for(0.2);
  EXPECT_EQ(e.scene_name(), "score");
}

}  // namespace
