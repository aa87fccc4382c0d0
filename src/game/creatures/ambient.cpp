/*
 * Moves the ambient animals, drawing a new heading whenever a timed leg of movement begins.
 * Butterflies never rest, and those with `bee` set share a few sound places counted in the audio
 * manager's `BeeHm`. Lizards alternate between walking and resting through the flags `P` and `I`,
 * and each step resets the other's timer.
 */
#include "game/creatures/ambient.h"

#include "game/audio/audio_manager.h"
#include "game/population/enemy_spawns.h"

namespace game {

namespace {

float dt() { return eng::Engine::current().delta_time(); }

void count_ambient() {
  if (EnemySpawns* es = EnemySpawns::es.get()) es->Namt += 1;
}

}  // namespace

// ---------------------------------------------------------------- Butterfly

void Butterfly::start() {
  patrolDuration = static_cast<float>(creature_range(1, 8));
  random_heading(which);
  count_ambient();
}

// Counts of 0, 1 and 2 pass the test, so a fourth bee gets no place. `AudioPlaying` records that
// this one took a place, and on_disable gives it back only then.
void Butterfly::on_enable() {
  AudioManager* am = AudioManager::am.get();
  if (bee && am && am->BeeHm <= 2) {
    am->BeeHm += 1;
    AudioPlaying = true;
  }
}

void Butterfly::on_disable() {
  if (!(AudioPlaying && bee)) return;
  if (AudioManager* am = AudioManager::am.get()) am->BeeHm -= 1;
  AudioPlaying = false;
}

void Butterfly::update() {
  turn_pivot();
  NMove();
  face();
  patrolTimer += dt();
  if (patrolTimer >= patrolDuration) {
    patrolTimer = 0;
    random_heading(which);
    patrolDuration = static_cast<float>(creature_range(1, 8));
  }
}

// ---------------------------------------------------------------- Lizard

void Lizard::start() {
  patrolDuration = static_cast<float>(creature_range(1, 8));
  idleDuration = static_cast<float>(creature_range(1, 6));
  random_heading(which);
  count_ambient();
  // Still until its sleep anchor wakes it; the scene object stays active.
  set_enabled(false);
}

void Lizard::update() {
  turn_pivot();
  if (P) {
    NMove();
    walk_step();
  }
  // Tested after the walk, so the frame that ends a walk already counts towards the rest.
  if (I) rest_step();
  face();
}

void Lizard::walk_step() {
  if (!Shield) set_moving(true);
  patrolTimer += dt();
  if (patrolTimer >= patrolDuration) {
    P = false;
    I = true;
    idleTimer = 0;
    idleDuration = static_cast<float>(creature_range(1, 6));
  }
}

void Lizard::rest_step() {
  if (!Shield) set_moving(false);
  idleTimer += dt();
  if (idleTimer >= idleDuration) {
    patrolTimer = 0;
    random_heading(which);
    patrolDuration = static_cast<float>(creature_range(1, 8));
    P = true;
    I = false;
  }
}

ENG_REGISTER_COMPONENT(Butterfly);
ENG_REGISTER_COMPONENT(Lizard);

}  // namespace game
