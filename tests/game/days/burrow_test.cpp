// A burrow in a small world: the press that takes the snake in, the nine-second night,
// the way out into the next day, and day 20.
#include "game/days/burrow.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../snake/snake_fixture.h"
#include "game/ads/ads_manager.h"
#include "game/audio/audio_manager.h"
#include "platform/ads/ads.h"
#include "platform/physics2d/physics2d.h"

using game::Burrow2;

namespace {

// The fixture adds a burrow at (20, 0) to the snake world, together with the ads, audio, light and
// day banner that a night touches. A test moves the head into the mouth with walk_in, presses with
// press_interact, then steps time and reads the results from the burrow, the head and the run. The
// order matters: the press has an effect after the mouth has noticed the head.
struct Burrows : snake_test::SnakeWorld {
  Burrow2* burrow = nullptr;
  eng::GameObject* inside = nullptr;  // burrowI
  eng::GameObject* rest = nullptr;    // movep
  eng::Animator* light = nullptr;
  eng::Animator* banner = nullptr;
  eng::AudioSource* music = nullptr;
  game::AdsManager* ads = nullptr;

  void SetUp() override {
    SnakeWorld::SetUp();
    // These handles are static and outlive a test, so they are cleared before this world's own
    // managers are created.
    game::Day::dayS = nullptr;
    game::AudioManager::am = nullptr;
    game::AdsManager::am = nullptr;
    head_go->set_active(false);
    head_go->set_tag("Sneek");
    auto* area = head_go->add_component<eng::CircleCollider2D>();
    area->radius = 0.55f;
    area->isTrigger = true;
    head_go->set_active(true);

    ads = e.create_object("Ads")->add_component<game::AdsManager>();
    auto* audio_go = e.create_object("Audio");
    auto* am = audio_go->add_component<game::AudioManager>();
    music = e.create_object("Music", audio_go)->add_component<eng::AudioSource>();
    am->MusicAs = music;
    light = e.create_object("Light")->add_component<eng::Animator>();
    auto* banner_go = e.create_object("Banner");
    banner = banner_go->add_component<eng::Animator>();
    banner_go->add_component<game::Day>()->anim = banner;

    auto* go = e.create_object("Burrow");
    go->set_position({20, 0, 0});
    // The burrow stays off while it is put together, so it first comes alive with its references
    // and its slot table complete.
    go->set_active(false);
    auto* mouth = go->add_component<eng::CircleCollider2D>();
    mouth->radius = 1.5f;
    mouth->isTrigger = true;
    burrow = go->add_component<Burrow2>();
    inside = e.create_object("Inside", go);
    inside->set_active(false);
    // The resting point lies outside the mouth, so the snake that comes out is not in it.
    rest = e.create_object("Rest", go);
    // This puts the resting point 3 from the mouth's centre. The mouth's 1.5 and the head area's
    // 0.55 add up to 2.05, which leaves a clear gap.
    rest->set_local_position({0, 3, 0});
    rest->set_local_rotation(eng::Quat::z_rotation(90));
    burrow->burrowI = inside;
    burrow->movep = rest;
    burrow->lightanim = light;
    burrow->anim = go->add_component<eng::Animator>();
    burrow->LevelToLoad = "ending";
    // The table is indexed by day: day 1 holds 10 and day 19 holds 190. Index 0 stays 0, and day
    // 20 needs no entry because it has no night.
    burrow->currentI.assign(20, 0);
    for (int d = 1; d < 20; ++d) burrow->currentI[static_cast<size_t>(d)] = d * 10;
    go->set_active(true);
    settle();
  }
  // A press is bb2 being enabled while one frame runs. The helper does not switch it off again.
  void press_interact() {
    bb2->set_enabled(true);
    frames(1);
  }
  void walk_in() {
    head_go->set_position({20, 0.5f, 0});
    frames(2);
  }
  // The count is of requests made to the null service. The const_cast is there because this method
  // is const and the lookup is handed a non-const engine.
  int ads_shown() const { return eng::Ads::of(const_cast<eng::Engine&>(e)).null_service()->requests(); }
};

TEST_F(Burrows, ANightFromThePressToTheNextDay) {
  // With both routines stopped, the night alone changes hunger and thirst. It takes 50 from each:
  // 80 becomes 30 and 60 becomes 10.
  head->stop_routine("Starving");
  head->stop_routine("Thirsty");
  head->hunger = 80;
  head->thirst = 60;
  head->health = 40;
  run->current = 7;
  walk_in();
  EXPECT_TRUE(burrow->cangoin);
  EXPECT_TRUE(head->burrowA);
  press_interact();
  frames(1);
  EXPECT_EQ(burrow->Espawn, 1);
  EXPECT_TRUE(head->inburrow);
  EXPECT_TRUE(inside->active_self());
  EXPECT_EQ(head_go->parent(), rest) << "the head rests inside";
  EXPECT_EQ(head_go->position(), rest->position());
  EXPECT_NEAR(head_go->euler_angles().z, 90, 1e-3) << "and lies as the resting point does";

  run_for(6.05);  // nightfall
  EXPECT_TRUE(light->GetBool("Change"));
  EXPECT_TRUE(banner->GetBool("change"));
  // The slot moves at nightfall while the day still reads 1. The day number and the snake's gauges
  // follow at the end of the night.
  run_for(0.25);
  EXPECT_FALSE(light->GetBool("Change"));
  EXPECT_EQ(run->current, 10) << "day 1's entry: the first slot of day 2";
  EXPECT_EQ(run->Day, 1);
  // 6.05 + 0.25 + 2.8 makes 9.1 seconds, just past the nine-second night.
  run_for(2.8);
  EXPECT_EQ(run->Day, 2);
  EXPECT_EQ(head->health, 100);
  EXPECT_EQ(head->hunger, 30);
  EXPECT_EQ(head->thirst, 10);
  EXPECT_TRUE(burrow->canreturn);
  EXPECT_TRUE(head->inburrow) << "the snake stays in until the next press";

  // Energy is lowered after the night is over, so the 100 read below must come from the way out.
  head->energy = 20;
  press_interact();
  run_for(1.4);
  EXPECT_EQ(head->energy, 100);
  EXPECT_EQ(run->cEnergy, 100);
  EXPECT_FALSE(head->inburrow);
  EXPECT_FALSE(head->biting);
  EXPECT_EQ(head_go->parent(), whole) << "back in the whole snake";
  EXPECT_EQ(burrow->Espawn, 0);
  EXPECT_EQ(ads_shown(), 1);
  // The press that brought it out is still held, but the head lies outside the mouth.
  run_for(1.0);
  EXPECT_EQ(burrow->Espawn, 0);
  EXPECT_FALSE(burrow->change);
  EXPECT_FALSE(inside->active_self());
}

TEST_F(Burrows, PressesDuringTheNightDoNothingAndANightCostBelowZeroStarves) {
  head->hunger = 40;
  walk_in();
  press_interact();
  run_for(3);
  press_interact();
  run_for(3);
  press_interact();
  // The waits add up to 9.2 seconds, so the night is over although two more presses fell inside
  // it.
  run_for(3.2);
  EXPECT_EQ(run->Day, 2);
  EXPECT_EQ(burrow->Espawn, 1) << "only a press after the night brings it out";
  // The night's cost takes 40 to -10. The head needs frames of its own to clamp that to 0 and to
  // react to it.
  frames(2);
  EXPECT_EQ(head->hunger, 0) << "clamped by the snake";
  EXPECT_TRUE(head->dye) << "and losing health at once";
}

TEST_F(Burrows, DayTwentyEndsTheRunWithoutANight) {
  run->Day = 20;
  walk_in();
  press_interact();
  frames(1);
  EXPECT_EQ(e.scene_name(), "ending") << "loaded in the frame the snake went in";
  // The handle still points to the same run object after the scene load, so the day and the scores
  // are carried over.
  EXPECT_EQ(game::CoStuff::cs.get(), run) << "the run goes on into the ending";
  EXPECT_EQ(run->Day, 20);
}

TEST_F(Burrows, ATreeSwitchesItsTrunkOffWhileTheSnakeIsInside) {
  auto* trunk = e.create_object("Trunk", &burrow->game_object())->add_component<eng::CircleCollider2D>();
  burrow->circ = trunk;
  burrow->tree = true;
  walk_in();
  press_interact();
  // The trunk goes off in the frame of the press, before the night has begun.
  EXPECT_FALSE(trunk->enabled());
  run_for(9.2);
  press_interact();
  run_for(1.4);
  EXPECT_TRUE(trunk->enabled());
}

TEST(BurrowData, ShortOrWrongSlotListsAreLoadErrors) {
  eng::Engine e;
  // Loads a scene holding one object whose burrow has just this one field set. It returns an empty
  // string when the scene loads and the error text when it does not.
  auto check = [&](const char* field, eng::Json value) {
    eng::Json comp = {{"type", "Burrow2"}};
    comp[field] = std::move(value);
    eng::Json hole = {{"name", "Hole"}, {"components", eng::Json::array({comp})}};
    try {
      e.load_scene_json("x", eng::Json{{"objects", eng::Json::array({hole})}});
      return std::string();
    } catch (const eng::SceneError& err) {
      return std::string(err.what());
    }
  };
  std::vector<int> ok(20, 5);
  EXPECT_EQ(check("currentI", ok), "");
  EXPECT_NE(check("currentI", std::vector<int>(19, 5)).find("/Hole: Burrow2: currentI has 19 entries"),
            std::string::npos)
      << check("currentI", std::vector<int>(19, 5));
  // The other nineteen entries stay at 5, so index 3 is the sole cause of the error.
  ok[3] = 200;
  EXPECT_NE(check("currentI", ok).find("currentI[3] = 200 is not a time slot"), std::string::npos);
  // No currentI is given here, yet the scene loads: Tests lifts the demand for a full table.
  EXPECT_EQ(check("Tests", true), "") << "the tutorial burrow has no night";
}

}  // namespace
