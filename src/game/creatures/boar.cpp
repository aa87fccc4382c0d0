#include "game/creatures/boar.h"

#include "game/audio/audio_manager.h"
#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"
#include "game/snake/snek_head.h"

namespace game {

namespace {

float dt() { return eng::Engine::current().delta_time(); }

bool snake_hidden() {
  SnekHead* sh = SnekHead::sh.get();
  return sh && sh->hidden;
}

bool snake_part(const eng::Collider2D& c) {
  return c.compare_tag("Sneek") || c.compare_tag("SnkB");
}

}  // namespace

// ---------------------------------------------------------------- Boar

bool Boar::InMeleeRange() const {
  eng::GameObject* t = TargetE.get();
  return t && eng::Vec3::distance(game_object().position(), t->position()) <= MeleeRange;
}

void Boar::ChangeState(std::unique_ptr<IEnemyState3> newState) {
  currentState.change(std::move(newState), this);
}

void Boar::Tface() {
  if (TargetE) look_along(TargetE->position() - game_object().position());
}

void Boar::set_anim(const char* name, bool on) {
  if (anim) anim->SetBool(name, on);
}

void Boar::call(int boar_clip, int fox_clip) {
  AudioManager* am = AudioManager::am.get();
  if (!AudioPlaying || !am) return;
  if (fox)
    am->play_voice(Voice::Fox, WhichAp, fox_clip);
  else
    am->play_voice(Voice::Boar, WhichAp, boar_clip);
}

void Boar::on_enable() {
  start_routine("smellsyo", smellsyo());
  AudioManager* am = AudioManager::am.get();
  if (!am) return;
  if (!fox && am->take_voice(Voice::Boar, *this))
    start_routine("RandoSqueaks", RandoSqueaks());
  // A fox holds its slot only for its sighting and bite calls.
  if (fox) am->take_voice(Voice::Fox, *this);
}

void Boar::on_disable() {
  if (!AudioPlaying) return;
  if (AudioManager* am = AudioManager::am.get())
    am->release_voice(fox ? Voice::Fox : Voice::Boar, *this);
  AudioPlaying = false;
}

void Boar::start() {
  ChangeState(std::make_unique<PatrolState3>());
  if (EnemySpawns* es = EnemySpawns::es.get()) {
    es->enemyamt += 1;
    es->eamt += 1;
  }
  start_routine("smellsyo", smellsyo());
  game_object().set_active(false);
  set_enabled(false);
}

void Boar::update() {
  turn_pivot();
  if (!fox && AudioPlaying) {
    if (!TargetE && spawn == 0) {
      start_routine("RandoSqueaks", RandoSqueaks());
      spawn += 1;
    }
    if (TargetE) stop_routine("RandoSqueaks");
  }
  SnekHead* sh = SnekHead::sh.get();
  if (sh && sh->inburrow) moveSpeed = 0;
  if (!TargetE)
    face();
  else
    Tface();
  currentState.execute();
}

void Boar::on_trigger_enter(eng::Collider2D& other) {
  if (!other.compare_tag("Rock")) return;
  if (!TargetE)
    Lrot = static_cast<float>(creature_range(0, 360));
  else
    moveSpeed = 1;  // the charge crawls until a new state sets the speed
}

eng::Routine Boar::smellsyo() {
  for (;;) {
    co_await eng::seconds(5);
    if (!moving) continue;
    auto* pool = ObjectPooler4::SharedInstance.get();
    if (eng::GameObject* mark = pool ? pool->GetPooledObject() : nullptr) {
      drop_mark(mark);
      co_await eng::seconds(0.1);
      moving = false;
    }
  }
}

eng::Routine Boar::RandoSqueaks() {
  for (;;) {
    co_await eng::seconds(5);
    call(0, -1);
  }
}

// ---------------------------------------------------------------- states

void IdleState3::Enter(Boar* owner) {
  enemy = owner;
  idleDuration = static_cast<float>(creature_range(1, 10));
}

void IdleState3::Execute() {
  enemy->set_anim("IsMoving", false);
  idleTimer += dt();
  if (idleTimer >= idleDuration) enemy->ChangeState(std::make_unique<PatrolState3>());
  if (enemy->TargetE) enemy->ChangeState(std::make_unique<AttackState>());
}

void PatrolState3::Enter(Boar* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(1, 6));
  enemy->random_heading(which);
  enemy->moveSpeed = 6;
  enemy->moving = true;
}

void PatrolState3::Execute() {
  patrolTimer += dt();
  if (patrolTimer >= patrolDuration) enemy->ChangeState(std::make_unique<IdleState3>());
  enemy->moving = true;
  enemy->set_anim("IsMoving", true);
  enemy->NMove();
  if (enemy->TargetE) enemy->ChangeState(std::make_unique<AttackState>());
}

void AttackState::Enter(Boar* owner) {
  enemy = owner;
  enemy->moveSpeed = 12;
  attackCooldown = 2;
  canAttack = true;
}

void AttackState::Execute() {
  // The pivot follows the boar's facing during the charge.
  enemy->Lrot = enemy->game_object().euler_angles().z;
  attack_step();
  const bool in_range = enemy->InMeleeRange();
  if (in_range && enemy->TargetE && !canAttack) enemy->set_anim("IsMoving", false);
  if (!in_range && enemy->TargetE) {
    enemy->set_anim("IsMoving", true);
    enemy->step_towards(enemy->TargetE->position(), enemy->moveSpeed * dt());
  }
  if (!enemy->TargetE) enemy->ChangeState(std::make_unique<IdleState3>());
}

// The clock re-arms the bite every two seconds whether or not the boar bites.
void AttackState::attack_step() {
  attackTimer += dt();
  enemy->set_anim("Bite", false);
  if (attackTimer >= attackCooldown) {
    attackTimer = 0;
    canAttack = true;
  } else if (!canAttack) {
    return;
  }
  if (!enemy->InMeleeRange()) return;
  enemy->set_anim("Bite", true);
  enemy->call(2, 1);
  canAttack = false;
}

void AttackState::Exit() { enemy->moveSpeed = 3; }

// ---------------------------------------------------------------- sight

void BSight1::on_trigger_enter(eng::Collider2D& other) {
  if (!snake_part(other) || snake_hidden() || !boar || boar->TargetE) return;
  boar->TargetE = &other.game_object();
  boar->call(1, 0);
}

void BSight1::on_trigger_stay(eng::Collider2D& other) {
  if (!snake_part(other) || snake_hidden() || !boar || boar->TargetE) return;
  boar->TargetE = &other.game_object();
}

void BSight1::on_trigger_exit(eng::Collider2D& other) {
  if (!snake_part(other) || nah || !boar) return;
  boar->TargetE = nullptr;
  boar->spawn = 0;
}

ENG_REGISTER_COMPONENT(Boar);
ENG_REGISTER_COMPONENT(BSight1);

}  // namespace game
