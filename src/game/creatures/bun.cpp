#include "game/creatures/bun.h"

#include "game/audio/audio_manager.h"
#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"

namespace game {

namespace {
float dt() { return eng::Engine::current().delta_time(); }
}  // namespace

// ---------------------------------------------------------------- Bun

void Bun::ChangeState(std::unique_ptr<IEnemyState1> newState) {
  currentState.change(std::move(newState), this);
}

void Bun::Fface() {
  if (FTarget) look_along(-(FTarget->position() - game_object().position()));
}

// Only ever called with a target; without one there is nothing to run from.
void Bun::FMove() {
  if (FTarget) step_towards(FTarget->position(), -moveSpeed * dt());
}

void Bun::set_moving(bool on) {
  if (anim) anim->SetBool("IsMoving", on);
}

void Bun::call() {
  AudioManager* am = AudioManager::am.get();
  if (AudioPlaying && am) am->play_voice(Voice::Bunny, WhichAp, 0);
}

void Bun::on_enable() {
  start_routine("smellsyo", smellsyo());
  AudioManager* am = AudioManager::am.get();
  if (am && am->take_voice(Voice::Bunny, *this))
    start_routine("RandoSqueaks", RandoSqueaks());
}

void Bun::on_disable() {
  if (!AudioPlaying) return;
  if (AudioManager* am = AudioManager::am.get())
    am->release_voice(Voice::Bunny, *this);
  AudioPlaying = false;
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
  // The call gate: it silences the calls while fleeing, and once after each flight (and
  // after the first wake), so a bunny calls again only after a sleep.
  if (fleeing) stop_routine("RandoSqueaks");
  if (!fleeing && spawn == 0) {
    stop_routine("RandoSqueaks");
    spawn += 1;
  }
  turn_pivot();
  flatten();
  if ((!FTarget && !Ye) || bit) face();
  if (FTarget && !bit) Fface();
  currentState.execute();
  SnekHead* sh = SnekHead::sh.get();
  if (sh && sh->inburrow) moveSpeed = 0;
}

void Bun::on_trigger_enter(eng::Collider2D& other) {
  if (other.compare_tag("Rock")) {
    Lrot = static_cast<float>(creature_range(0, 360));
  } else if (other.compare_tag("Agua")) {
    Lrot = static_cast<float>(creature_range(0, 360));
    moveSpeed = 1;
  }
}

eng::Routine Bun::smellsyo() {
  for (;;) {
    co_await eng::seconds(5);
    if (!moving) continue;
    auto* pool = ObjectPooler2::SharedInstance.get();
    if (eng::GameObject* mark = pool ? pool->GetPooledObject() : nullptr) {
      drop_mark(mark);
      co_await eng::seconds(0.1);
      moving = false;
    }
  }
}

eng::Routine Bun::RandoSqueaks() {
  for (;;) {
    co_await eng::seconds(5);
    call();
  }
}

// ---------------------------------------------------------------- states

void IdleState1::Enter(Bun* owner) {
  enemy = owner;
  idleDuration = static_cast<float>(creature_range(1, 10));
  enemy->Ye = false;
}

void IdleState1::Execute() {
  enemy->set_moving(false);
  idleTimer += dt();
  if (idleTimer >= idleDuration) enemy->ChangeState(std::make_unique<PatrolState1>());
  if (enemy->FTarget) enemy->ChangeState(std::make_unique<FleeState1>());
}

void PatrolState1::Enter(Bun* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(1, 6));
  enemy->random_heading(which);
  enemy->Ye = false;
  enemy->moving = true;
  enemy->moveSpeed = 6;
}

void PatrolState1::Execute() {
  patrolTimer += dt();
  if (patrolTimer >= patrolDuration) enemy->ChangeState(std::make_unique<IdleState1>());
  enemy->moving = true;
  enemy->set_moving(true);
  enemy->NMove();
  if (enemy->FTarget) enemy->ChangeState(std::make_unique<FleeState1>());
}

void FleeState1::Enter(Bun* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(4, 6));
  enemy->Ye = true;
  enemy->moveSpeed = 15;
  enemy->moving = true;
  enemy->fleeing = true;
  enemy->call();
}

void FleeState1::Execute() {
  if (enemy->cantsee) {
    patrolTimer += dt();
    if (patrolTimer >= patrolDuration) {
      enemy->cantsee = false;
      enemy->FTarget = nullptr;
      enemy->ChangeState(std::make_unique<IdleState1>());
    }
  }
  enemy->moving = true;
  enemy->set_moving(true);
  if (enemy->FTarget) enemy->FMove();
}

void FleeState1::Exit() {
  enemy->Ye = false;
  enemy->cantsee = false;
  enemy->FTarget = nullptr;
  enemy->moveSpeed = 5;
  enemy->fleeing = false;
  enemy->spawn = 0;
}

void BitState1::Enter(Bun* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(1, 4));
  enemy->random_heading(which);
  enemy->bit = true;
  enemy->call();
}

void BitState1::Execute() {
  if (enemy->moveSpeed > 0) {
    patrolTimer += dt();
    if (patrolTimer >= patrolDuration) {
      patrolTimer = 0;
      enemy->random_heading(which);
    }
    enemy->set_moving(true);
    enemy->NMove();
  } else {
    enemy->set_moving(false);
  }
}

void BitState1::Exit() { enemy->bit = false; }

// ---------------------------------------------------------------- sight

ENG_REGISTER_COMPONENT(Bun);
ENG_REGISTER_COMPONENT(BSight);

}  // namespace game
