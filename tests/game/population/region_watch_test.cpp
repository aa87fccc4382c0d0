// The region watch and the mates' days, on a 5 x 5 grid of 10-unit regions built in
// code; and the spawner's caps against the counts the creatures keep.
#include <gtest/gtest.h>

#include "../global_handles.h"
#include "game/population/a_enemies.h"
#include "game/population/enemy_spawns.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "platform/core/engine.h"

namespace {

using eng::Vec3;

struct Regions : ::testing::Test {
  eng::Engine e;
  game::AEnemies* watch = nullptr;
  game::CoStuff* cs = nullptr;
  eng::GameObject* snake = nullptr;

  void SetUp() override {
    game::testing::reset_global_handles();
    cs = e.create_object("Run")->add_component<game::CoStuff>();
    cs->Daystuff.assign(200, 0);
    snake = e.create_object("Snake");
    auto* w = e.create_object("Watch");
    w->set_active(false);
    watch = w->add_component<game::AEnemies>();
    // Region k = 5 r + c + 1 covers x in [10 c, 10 c + 10], y in [-10 r - 10, -10 r].
    for (int k = 1; k <= 25; ++k) {
      int r = (k - 1) / 5, c = (k - 1) % 5;
      float left = 10.f * c, right = left + 10, top = -10.f * r, bottom = top - 10;
      watch->squares.push_back(e.create_object("Region" + std::to_string(k)));
      auto marker = [&](float x, float y) {
        auto* m = e.create_object("Marker");
        m->set_position({x, y, 0});
        return eng::Ref<eng::GameObject>(m);
      };
      watch->square[k - 1] = {marker(left + 5, top), marker(left + 5, bottom), marker(right, top - 5),
                              marker(left, top - 5)};
    }
    for (int i = 0; i < 4; ++i) {
      auto* m = e.create_object("Mate" + std::to_string(i));
      m->set_active(false);
      watch->ladySnake.push_back(m);
    }
    watch->snekked.assign(4, false);
    watch->snake = snake;
    w->set_active(true);
  }
  void at(float x, float y) { snake->set_position({x, y, 0}); }
  void run_for(double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) e.step(1.f / 60);
  }
  std::vector<int> live() const {
    std::vector<int> out;
    for (int k = 1; k <= 25; ++k)
      if (watch->squares[k - 1]->active_self()) out.push_back(k);
    return out;
  }
  int mates_in() const {
    int n = 0;
    for (auto& m : watch->ladySnake) n += m->active_self();
    return n;
  }
};

TEST_F(Regions, OnlyTheRegionsHoldingTheSnakeAreLive) {
  struct Case {
    float x, y;
    std::vector<int> live;
  } cases[] = {
      {25, -25, {13}},
      {-30, 5, {}},              // outside every region
      {30, -25, {}},             // exactly on the edge between 13 and 14: outside both
      {10 - 3, -15, {6, 7}},     // region 7 reaches 4 units left, into region 6
      {10 - 5, -15, {6}},        // 5 units left of it: not
      {30 + 3.5f, -15, {8, 9}},  // region 8 reaches 4 to the right
      {10 - 2.5f, -25, {11, 12}},
      {40 + 2.5f, -45, {24, 25}},
  };
  for (const Case& c : cases) {
    at(c.x, c.y);
    run_for(0.3);
    EXPECT_EQ(live(), c.live) << c.x << "," << c.y;
  }
  // A region object switched off by someone else comes back at the next pass.
  at(25, -25);
  run_for(0.3);
  watch->squares[12]->set_active(false);
  run_for(0.3);
  EXPECT_TRUE(watch->squares[12]->active_self());
}

TEST_F(Regions, EachMateDayBringsInExactlyOneMate) {
  at(25, -25);
  const int want[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4};
  for (int day = 1; day <= 21; ++day) {
    cs->Day = day;
    run_for(2);  // however long the day lasts
    EXPECT_EQ(mates_in(), want[day - 1]) << "day " << day;
  }
  EXPECT_EQ(watch->spawn1, 4);
  EXPECT_EQ(watch->which, 4);
  // A day skipped (set straight to 10) does not bring the first mate in.
  watch->spawn1 = 0;
  watch->which = 0;
  watch->snekked.assign(4, false);
  for (auto& m : watch->ladySnake) m->set_active(false);
  cs->Day = 10;
  run_for(1);
  EXPECT_EQ(mates_in(), 0);
}

TEST(Spawner, MakesOneOfEachAHalfSecondUpToItsCaps) {
  eng::Engine e;
  game::EnemySpawns::es = nullptr;
  auto* kind = e.create_object("Template");
  kind->set_active(false);  // a template that never runs: the counts are set by hand
  auto* s = e.create_object("Spawner");
  s->set_active(false);
  auto* es = s->add_component<game::EnemySpawns>();
  for (int i = 0; i < 136; ++i) {
    auto* p = e.create_object("P", s);
    p->set_position({float(i), 0, 0});
    es->spawns.push_back(p);
  }
  es->enemy.assign(3, kind);
  es->Nenemy.assign(5, kind);
  s->set_active(true);
  auto made = [&] { return e.roots().size(); };
  const size_t before = made();
  e.step(1.f / 60);  // the first pass at the first frame
  EXPECT_EQ(made(), before + 2);
  for (int i = 0; i < 30; ++i) e.step(1.f / 60);
  EXPECT_EQ(made(), before + 4) << "one counted and one ambient every half second";

  // At the counted cap only ambient creatures are made, and the cap is the counter's:
  // nothing made but not yet counted holds it back.
  es->enemyamt = 100;
  for (int i = 0; i < 30; ++i) e.step(1.f / 60);
  EXPECT_EQ(made(), before + 5);
  es->Namt = 150;
  for (int i = 0; i < 60; ++i) e.step(1.f / 60);
  EXPECT_EQ(made(), before + 5);
  es->enemyamt = 99;  // a meal lowers the count
  for (int i = 0; i < 30; ++i) e.step(1.f / 60);
  EXPECT_EQ(made(), before + 6);
  EXPECT_EQ(es->enemyamt, 99) << "the spawner never counts by itself";
  EXPECT_GE(es->which, 0);
  EXPECT_LT(es->which, 136);
}

}  // namespace
