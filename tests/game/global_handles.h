// The one reset of the game's global handles for the tests. A fixture calls it before it
// builds its world, so no test sees a handle left over from the one before, whichever
// handles either of them used. A new global handle joins the list here.
#pragma once

#include "game/ads/ads_manager.h"
#include "game/audio/audio_manager.h"
#include "game/capture/grab.h"
#include "game/creatures/food_boi.h"
#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"
#include "game/run/co_stuff.h"
#include "game/run/save_info.h"
#include "game/scoring/goals.h"
#include "game/snake/feedback.h"
#include "game/snake/snek_head.h"
#include "game/ui/pause_menu.h"

namespace game::testing {

inline void reset_global_handles() {
  AdsManager::am = nullptr;
  AudioManager::am = nullptr;
  CoStuff::cs = nullptr;
  Day::dayS = nullptr;
  EnemySpawns::es = nullptr;
  FoodBoi::fb = nullptr;
  Goals::gols = nullptr;
  GrabComp::gc = nullptr;
  ObjectPooler::SharedInstance = nullptr;
  ObjectPooler1::SharedInstance = nullptr;
  ObjectPooler2::SharedInstance = nullptr;
  ObjectPooler3::SharedInstance = nullptr;
  ObjectPooler4::SharedInstance = nullptr;
  PauseMenu::pm = nullptr;
  PlayerGauge::player = nullptr;
  SaveInfo::control = nullptr;
  SnekHead::sh = nullptr;
  test::tt = nullptr;
}

}  // namespace game::testing
