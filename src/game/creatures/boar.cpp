/*
 * Drives the boar and fox from wandering to the charge and back. BSight1 writes the snake part it
 * sees into `TargetE`, and the current state reads it on the next update: a target leads to
 * AttackState, and losing it leads back to rest. `spawn` links the two as well, since the sight
 * area zeroes it to let the idle calls start again.
 */
#include "game/creatures/boar.h"

#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"
#include "game/snake/snek_head.h"

namespace game {

namespace {

bool snake_hidden() {
  SnekHead* sh = SnekHead::sh.get();
  return sh && sh->hidden;
}

constexpr std::string_view kSnakeTags[] = {"Sneek", "SnkB"};

bool snake_part(const eng::Collider2D& c) {
  return c.compare_tag(kSnakeTags[0]) || c.compare_tag(kSnakeTags[1]);
}

}  // namespace

// ---------------------------------------------------------------- Boar

bool Boar::InMeleeRange() const {
  eng::GameObject* t = TargetE.get();
  return t && eng::Vec3::distance(game_object().position(), t->position()) <= MeleeRange;
}

void Boar::Tface() {
  if (TargetE) look_along(TargetE->position() - game_object().position());
}

void Boar::on_enable() {
  start_routine("smellsyo", smellsyo());
  // A fox holds its slot only for its sighting and bite calls.
  if (fox)
    take_voice();
  else if (take_voice())
    start_routine("RandoSqueaks", calls_every_five_seconds([this] { call(0, -1); }));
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

// For a boar holding a voice slot, the idle calls start once when there is no target and `spawn`
// is 0, and stop while a target is set. The speed is zeroed for the burrow before the state runs,
// so the state cannot move the boar that frame.
void Boar::update() {
  turn_pivot();
  if (!fox && AudioPlaying) {
    if (!TargetE && spawn == 0) {
      start_routine("RandoSqueaks", calls_every_five_seconds([this] { call(0, -1); }));
      spawn += 1;
    }
    if (TargetE) stop_routine("RandoSqueaks");
  }
  if (snake_in_burrow()) moveSpeed = 0;
  if (!TargetE)
    face();
  else
    Tface();
  currentState.execute();
}

// A new heading would be lost during a charge, because AttackState overwrites `Lrot` every frame;
// the rock therefore acts on the speed instead.
void Boar::on_trigger_enter(eng::Collider2D& other) {
  if (!other.compare_tag("Rock")) return;
  if (!TargetE)
    Lrot = static_cast<float>(creature_range(0, 360));
  else
    moveSpeed = 1;  // the charge crawls until a new state sets the speed
}

eng::GameObject* BoarKind::scent_mark(Boar&) {
  auto* pool = ObjectPooler4::SharedInstance.get();
  return pool ? pool->GetPooledObject() : nullptr;
}

// ---------------------------------------------------------------- states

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
  if (in_range && enemy->TargetE && !canAttack) enemy->set_moving(false);
  if (!in_range && enemy->TargetE) {
    enemy->set_moving(true);
    enemy->step_towards(enemy->TargetE->position(), enemy->moveSpeed * creature_dt());
  }
  if (!enemy->TargetE) enemy->ChangeState(std::make_unique<IdleState3>());
}

// The clock re-arms the bite every two seconds whether or not the boar bites.
void AttackState::attack_step() {
  // The clock also runs out of range, so two bites can be less than two seconds apart: a boar that
  // arrives at 0.5 seconds bites at once, then again when the clock reaches 2, which is 1.5
  // seconds later.
  attackTimer += creature_dt();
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

// Picks up a target without the sighting call, for instance when the snake comes out of hiding
// inside the area or another part remains after one has left.
void BSight1::on_trigger_stay(eng::Collider2D& other) {
  if (!snake_part(other) || snake_hidden() || !boar || boar->TargetE) return;
  boar->TargetE = &other.game_object();
}

std::span<const std::string_view> BSight1::stay_tags() const { return kSnakeTags; }

void BSight1::on_trigger_exit(eng::Collider2D& other) {
  if (!snake_part(other) || nah || !boar) return;
  boar->TargetE = nullptr;
  boar->spawn = 0;
}

ENG_REGISTER_COMPONENT(Boar);
ENG_REGISTER_COMPONENT(BSight1);

}  // namespace game
