/*
 * Runs the bunny's wake-up, sleep and frame steps around the shared prey states; start enters the
 * patrol state before putting the bunny to sleep, so a state is ready when it wakes.
 */
#include "game/creatures/bun.h"

#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"

namespace game {

void Bun::on_enable() {
  start_routine("smellsyo", smellsyo());
  if (take_voice()) start_routine("RandoSqueaks", calls_every_five_seconds([this] { call(); }));
}

void Bun::start() {
  ChangeState(std::make_unique<PatrolState1>());
  if (!test)
    if (EnemySpawns* es = EnemySpawns::es.get()) es->enemyamt += 1;
  start_routine("smellsyo", smellsyo());
  set_enabled(false);
  game_object().set_active(false);
}

void Bun::update() {
  gate_calls("RandoSqueaks");
  turn_pivot();
  flatten();
  face_heading_or_away();
  currentState.execute();
  // Comes after the state has run, so a speed set by a state change in this frame, such as the
  // flight's 15, is zeroed too.
  if (snake_in_burrow()) moveSpeed = 0;
}

eng::GameObject* BunKind::scent_mark(Bun&) {
  auto* pool = ObjectPooler2::SharedInstance.get();
  return pool ? pool->GetPooledObject() : nullptr;
}

ENG_REGISTER_COMPONENT(Bun);
ENG_REGISTER_COMPONENT(BSight);

}  // namespace game
