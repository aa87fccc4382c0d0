// The food runner: 22 steps of 0.6 s down the body, the double run of its first
// activation, meals that overlap, long frames, and a path too short to load.
#include "creature_world.h"

#include <nlohmann/json.hpp>
#include "platform/core/scene.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::FoodBoi;

struct FoodRunner : CreatureWorld {
  FoodBoi* fb = nullptr;
  std::vector<eng::GameObject*> pts;

  void SetUp() override {
    CreatureWorld::SetUp();
    auto* path = e.create_object("Path");
    for (int i = 0; i < 23; ++i) {
      auto* p = e.create_object("P" + std::to_string(i), path);
      p->set_position({0, -0.5f * i, 0});
      p->set_rotation(eng::Quat::z_rotation(i));
      pts.push_back(p);
    }
    auto* g = e.create_object("Lump");
    fb = g->add_component<FoodBoi>();
    fb->sh = head;
    fb->moveSpeed = 3;
    for (auto* p : pts) fb->points.emplace_back(p);
    head->hunger = 0;
  }

  // Runs a meal to its end; returns how long it took and what it fed.
  std::pair<double, float> meal(bool other, bool bun) {
    fb->other = other;
    fb->bun = bun;
    const float h0 = head->hunger;
    const double t0 = e.time();
    fb->game_object().set_active(true);
    EXPECT_EQ(fb->spig, 0);
    EXPECT_LT(Vec3::distance(fb->game_object().position(), pts[0]->position()), 1e-4f)
        << "starts at the first point";
    double took = until([&] { return !fb->game_object().active_self(); }, 20);
    EXPECT_GE(took, 0) << "the runner switches itself off";
    return {e.time() - t0, head->hunger - h0};
  }
};

TEST_F(FoodRunner, TwentyTwoStepsAndADoubleRunAtTheFirstActivation) {
  EXPECT_EQ(FoodBoi::fb.get(), fb);
  EXPECT_FALSE(fb->game_object().active_self()) << "off between meals";
  struct Case {
    const char* what;
    bool other, bun;
    double seconds;
    float fed;
  };
  const Case cases[] = {
      {"first meal, a mouse: two runs", true, false, 6.6, 22},
      {"a mouse", true, false, 13.2, 22},
      {"a bunny", false, true, 13.2, 44},
      {"an egg feeds nothing here", false, false, 13.2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [took, fed] = meal(c.other, c.bun);
    EXPECT_NEAR(took, c.seconds, 2.5 * kDt);
    EXPECT_EQ(fed, c.fed);
    EXPECT_EQ(fb->spig, 22);
    EXPECT_FALSE(fb->other);
    EXPECT_FALSE(fb->bun);
    EXPECT_FALSE(fb->routine_running("Move"));
  }
}

TEST_F(FoodRunner, TheLumpTravelsPointByPoint) {
  meal(false, false);  // past the double start
  fb->game_object().set_active(true);
  for (int step = 1; step <= 3; ++step) {
    until([&] { return fb->spig == step; }, 1);
    EXPECT_EQ(fb->game_object().parent(), pts[step]);
    const float before = Vec3::distance(fb->game_object().position(), pts[step]->position());
    frames(6);
    const float after = Vec3::distance(fb->game_object().position(), pts[step]->position());
    EXPECT_NEAR(before - after, std::min(before, 3 * 6 * kDt), 1e-4f) << "at moveSpeed";
    EXPECT_NEAR(fb->game_object().euler_angles().z, step, 1e-3f) << "turned as its point";
  }
}

// A meal eaten while the lump still runs does not restart it: the new flag is added for
// the steps that remain.
TEST_F(FoodRunner, AMealDuringAMealFeedsOnlyTheStepsLeft) {
  meal(false, false);
  fb->other = true;
  fb->game_object().set_active(true);
  until([&] { return fb->spig == 5; }, 5);
  fb->bun = true;
  fb->game_object().set_active(true);
  EXPECT_EQ(fb->spig, 5) << "not restarted";
  const float h = head->hunger;
  until([&] { return !fb->game_object().active_self(); }, 20);
  EXPECT_EQ(head->hunger - h, 17 * 3) << "3 a step for two meals of different kinds";
}

// Frames of 0.6 s or more let both runs of the first activation step in one frame, past
// point 22: the runner still stops, and never reads past the end of its path.
TEST_F(FoodRunner, LongFramesStillEndTheMeal) {
  fb->other = true;
  fb->game_object().set_active(true);
  int n = 0;
  while (fb->game_object().active_self() && n++ < 40) e.step(0.7f);
  EXPECT_FALSE(fb->game_object().active_self());
  EXPECT_GE(fb->spig, 22);
  EXPECT_EQ(head->hunger, static_cast<float>(fb->spig));
}

TEST_F(FoodRunner, APathShorterThan23PointsIsALoadError) {
  auto scene = [](int n) {
    eng::Json path = {{"name", "Path"}, {"children", eng::Json::array()}};
    eng::Json refs = eng::Json::array();
    for (int i = 0; i < n; ++i) {
      path["children"].push_back({{"name", "P" + std::to_string(i)}});
      refs.push_back("/Path/P" + std::to_string(i));
    }
    eng::Json lump = {{"name", "Lump"}, {"components", {{{"type", "FoodBoi"}, {"points", refs}}}}};
    return eng::Json{{"objects", {path, lump}}};
  };
  eng::Engine e2;
  try {
    e2.load_scene_json("short", scene(22));
    ADD_FAILURE() << "loaded";
  } catch (const eng::SceneError& err) {
    EXPECT_NE(std::string(err.what()).find("/Lump: FoodBoi: points"), std::string::npos)
        << err.what();
  }
  EXPECT_NO_THROW(e2.load_scene_json("enough", scene(23)));
}

}  // namespace
