#include "game/population/enemy_spawns.h"

#include "platform/core/handles.h"

namespace game {

void EnemySpawns::awake() { eng::claim_handle(es, this); }

ENG_REGISTER_COMPONENT(EnemySpawns);

}  // namespace game
