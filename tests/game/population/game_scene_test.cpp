// The game scene as authored: it loads clean with everything the rules count on, the
// snake starts in the middle region only, the population rises to its caps, and arrays
// shorter than the rules use are load errors naming the file, object and field.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "game/audio/audio_manager.h"
#include "game/days/egg.h"
#include "game/days/mating.h"
#include "game/hazards/bounds.h"
#include "game/population/a_enemies.h"
#include "game/population/enemy_spawns.h"
#include "game/population/scent_point.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace {

// Parsed afresh on each call, so faults_with can cut its own copy while the file and the other
// cases keep the full arrays. Parsing throws if the file is missing or is not JSON.
eng::Json game_json() {
  std::ifstream f(std::string(SNEK_SOURCE_DIR) + "/scenes/game.json");
  return eng::Json::parse(f);
}

struct GameScene : ::testing::Test {
  eng::Engine e{eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1}};
  void run_for(double s) {
    // The product is cut down to whole steps: 0.5 s makes 30 steps and 80 s makes 4800.
    for (int i = 0; i < static_cast<int>(s * 60); ++i) e.step(1.f / 60);
  }
};

TEST_F(GameScene, LoadsWithTheMapTheRulesNeed) {
  ASSERT_TRUE(e.validate_scene("game").empty());
  e.load_scene_now("game");
  run_for(0.5);
  auto* es = game::EnemySpawns::es.get();
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(es->spawns.size(), 136u);
  // Spawn points stand on land: never inside water or rock.
  auto& physics = e.system<eng::Physics2D>();
  for (auto& p : es->spawns) {
    eng::Vec3 at = p->position();
    // The half-unit radius also catches a point that is itself on land but has water or rock
    // closer than that.
    for (eng::Collider2D* c : physics.overlap_circle({at.x, at.y}, 0.5f))
      EXPECT_FALSE(c->compare_tag("Agua") || c->compare_tag("Rock"))
          << eng::Engine::path_of(p.get()) << " in " << c->tag();
  }
  EXPECT_GE(e.find_all<game::Egg>().size(), 80u);
  EXPECT_GE(e.find_all<game::SPoint>().size(), 1164u);
  EXPECT_FALSE(e.find_all<game::SPoint1>().empty());
  auto* am = game::AudioManager::am.get();
  ASSERT_NE(am, nullptr);
  EXPECT_TRUE(am->MusicAs->isPlaying() && am->MusicAs->loop) << "the music starts and loops";

  auto* watch = e.find_first<game::AEnemies>();
  ASSERT_NE(watch, nullptr);
  int live = 0;
  for (auto& r : watch->squares) live += r->active_self();
  EXPECT_EQ(live, 1);
  // squares counts from 0 and regions from 1, so index 12 is region 13.
  EXPECT_TRUE(watch->squares[12]->active_self()) << "the snake starts in region 13";
  for (auto& m : watch->ladySnake) EXPECT_FALSE(m->active_self());

  // Every region holds a burrow entrance.
  std::set<int> with_burrow;
  // An entrance is tested against all 25 regions, not just the first that fits, and the set keeps
  // a region once however many entrances it holds.
  for (eng::GameObject* root : e.roots())
    if (root->name() == "Burrows")
      for (eng::GameObject* b : root->children())
        for (int k = 1; k <= 25; ++k)
          if (watch->contains(k, b->position())) with_burrow.insert(k);
  EXPECT_EQ(with_burrow.size(), 25u);
}

TEST_F(GameScene, ThePopulationRisesToItsCapsAndStops) {
  e.load_scene_now("game");
  // At one ambient creature every half second, 150 take about 75 s, so 80 s reaches both caps with
  // a little to spare.
  run_for(80);
  auto* es = game::EnemySpawns::es.get();
  EXPECT_EQ(es->enemyamt, 100);
  EXPECT_EQ(es->Namt, 150);
  // Five more seconds are about ten further passes, enough for a spawner that ignored its caps to
  // show.
  run_for(5);
  EXPECT_EQ(es->enemyamt, 100);
  EXPECT_EQ(es->Namt, 150);
}

// Cuts one array of one component of the scene to `keep` entries and returns the load
// faults.
std::vector<std::string> faults_with(eng::Engine& e, const char* object, const char* type,
                                     const char* field, size_t keep) {
  // The edit stands outside the try: a field that is missing or is no array throws from get_ref
  // and fails the test, instead of passing for a load fault.
  eng::Json doc = game_json();
  for (auto& o : doc["objects"]) {
    if (o.value("name", "") != object) continue;
    for (auto& c : o["components"])
      if (c["type"] == type) c[field].get_ref<eng::Json::array_t&>().resize(keep);
  }
  try {
    e.load_scene_json("game", doc);
  } catch (const std::exception& ex) {
    return {ex.what()};
  }
  return {};
}

TEST_F(GameScene, ShortArraysAreLoadErrorsNamingFileObjectAndField) {
  struct Case {
    const char* object;
    const char* type;
    const char* field;
    size_t keep;
  } cases[] = {
      {"Spawner", "EnemySpawns", "spawns", 135}, {"Spawner", "EnemySpawns", "enemy", 2},
      {"Spawner", "EnemySpawns", "Nenemy", 4},   {"Regions", "AEnemies", "squares", 24},
      {"Regions", "AEnemies", "square7", 3},     {"Regions", "AEnemies", "ladySnake", 3},
      {"Regions", "AEnemies", "snekked", 3},
  };
  for (const Case& c : cases) {
    auto faults = faults_with(e, c.object, c.type, c.field, c.keep);
    // Must stop the test here, since the lines below read faults[0]. An object name that matched
    // nothing would leave the scene whole and give an empty list.
    ASSERT_EQ(faults.size(), 1u) << c.field;
    EXPECT_NE(faults[0].find("scenes/game.json"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find(std::string("/") + c.object), std::string::npos) << faults[0];
    // The colon ties the match to the end of the field name, so a longer name that merely starts
    // the same way does not satisfy it.
    EXPECT_NE(faults[0].find(std::string(c.field) + ":"), std::string::npos) << faults[0];
  }
}

}  // namespace
