#include "game/creatures/mouse.h"

#include "game/audio/audio_manager.h"
#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"

namespace game {

namespace {

bool snake_in_burrow() {
  SnekHead* sh = SnekHead::sh.get();
  return sh && sh->inburrow;
}

float dt() { return eng::Engine::current().delta_time(); }

}  // namespace

// ---------------------------------------------------------------- Mouse

void Mouse::ChangeState(std::unique_ptr<IEnemyState> newState) {
  currentState.change(std::move(newState), this);
}

void Mouse::Fface() {
  if (FTarget) look_along(-(FTarget->position() - game_object().position()));
}

void Mouse::FMove() {
  if (FTarget) step_towards(FTarget->position(), -moveSpeed * dt());
}

void Mouse::set_sorting(int order) {
  if (sp) sp->sortingOrder = order;
}

void Mouse::set_moving(bool on) {
  if (anim) anim->SetBool("IsMoving", on);
}

void Mouse::call(int bird_clip, float bird_volume) {
  AudioManager* am = AudioManager::am.get();
  if (!AudioPlaying || !am) return;
  if (bird)
    am->play_voice(Voice::Bird, WhichAp, bird_clip, bird_volume);
  else
    am->play_voice(Voice::Mouse, WhichAp, 0);
}

void Mouse::on_enable() {
  AudioManager* am = AudioManager::am.get();
  if (!toot) {
    start_routine("smellsyo", smellsyo());
    if (!bird && am && am->take_voice(Voice::Mouse, *this))
      start_routine("RandoSqueaks", RandoSqueaks());
  }
  // A bird outside the population still calls.
  if (bird && am && am->take_voice(Voice::Bird, *this))
    start_routine("RandoBcall", RandoBcall());
}

void Mouse::on_disable() {
  if (!AudioPlaying) return;
  if (AudioManager* am = AudioManager::am.get())
    am->release_voice(bird ? Voice::Bird : Voice::Mouse, *this);
  AudioPlaying = false;
}

void Mouse::start() {
  ChangeState(std::make_unique<PatrolState>());
  if (!toot) {
    if (EnemySpawns* es = EnemySpawns::es.get()) es->enemyamt += 1;
    start_routine("smellsyo", smellsyo());
  }
  start_routine("NonU", NonU());
  // Asleep until the sleep anchor sees the view come near. Deactivating ends every
  // routine just started, so only the first "NonU" pass ever runs.
  game_object().set_active(false);
  set_enabled(false);
}

void Mouse::update() {
  currentState.execute();
  turn_pivot();
  flatten();
  if ((!FTarget && !Ye) || bit) face();
  if (FTarget && !bit) Fface();

  eng::GameObject& g = game_object();
  const bool walking = anim && anim->GetBool("IsMoving");
  const eng::Vec3 s = g.local_scale();
  if (bird && walking && s.x != 1.3f && !Ye)
    g.set_local_scale({1.3f, 1.3f, s.z});
  else if (s.x != 1.f && !walking)
    g.set_local_scale({1.f, 1.f, s.z});
}

void Mouse::on_trigger_enter(eng::Collider2D& other) {
  if (stuck) return;
  if (other.compare_tag("Rock")) {
    Lrot = static_cast<float>(creature_range(0, 360));
  } else if (other.compare_tag("Agua")) {
    Lrot = static_cast<float>(creature_range(0, 360));
    moveSpeed = 1;
  }
}

eng::Routine Mouse::smellsyo() {
  for (;;) {
    co_await eng::seconds(3);
    eng::GameObject* mark = nullptr;
    if (moving && !bird)
      if (auto* pool = ObjectPooler::SharedInstance.get()) mark = pool->GetPooledObject();
    if (moving && bird)
      if (auto* pool = ObjectPooler1::SharedInstance.get()) mark = pool->GetPooledObject();
    if (mark) {
      drop_mark(mark);
      co_await eng::seconds(0.1);
      moving = false;
    }
  }
}

eng::Routine Mouse::Peck() {
  which = 0;
  if (anim) anim->SetBool("Peck", true);
  co_await eng::seconds(0.5);
  if (anim) anim->SetBool("Peck", false);
  co_await eng::next_frame();
}

eng::Routine Mouse::RandoSqueaks() {
  for (;;) {
    co_await eng::seconds(5);
    call(0, -1);
  }
}

eng::Routine Mouse::RandoBcall() {
  for (;;) {
    co_await eng::seconds(5);
    call(0, 0.5f);
  }
}

eng::Routine Mouse::NonU() {
  for (;;) {
    const char* calls = bird ? "RandoBcall" : "RandoSqueaks";
    if (fleeing) stop_routine(calls);
    if (!fleeing && spawn == 0) {
      stop_routine(calls);
      spawn += 1;
    }
    if (WhichAp < 0) WhichAp = 0;
    const bool in_burrow = snake_in_burrow();
    if (moveSpeed == 0 && !in_burrow) stuck = true;
    if (in_burrow) moveSpeed = 0;
    if (which == 1) start_routine("Peck", Peck());
    co_await eng::seconds(0.5);
  }
}

// ---------------------------------------------------------------- states

void IdleState::Enter(Mouse* owner) {
  enemy = owner;
  idleDuration = static_cast<float>(creature_range(1, 10));
  enemy->which = creature_range(0, 2);
  enemy->Ye = false;
}

void IdleState::Execute() {
  enemy->set_moving(false);
  idleTimer += dt();
  if (idleTimer >= idleDuration) enemy->ChangeState(std::make_unique<PatrolState>());
  if (enemy->FTarget) enemy->ChangeState(std::make_unique<FleeState>());
}

void IdleState::Exit() {
  if (enemy->anim) enemy->anim->SetBool("Peck", false);
}

void PatrolState::Enter(Mouse* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(1, 6));
  enemy->random_heading(which, enemy->stuck);
  enemy->Ye = false;
  enemy->moveSpeed = 6;
  enemy->moving = true;
}

void PatrolState::Execute() {
  if (enemy->bird) enemy->set_sorting(9);
  patrolTimer += dt();
  if (patrolTimer >= patrolDuration) enemy->ChangeState(std::make_unique<IdleState>());
  enemy->moving = true;
  enemy->set_moving(true);
  enemy->NMove();
  if (enemy->FTarget) enemy->ChangeState(std::make_unique<FleeState>());
}

void PatrolState::Exit() {
  if (enemy->bird) enemy->set_sorting(2);
}

void FleeState::Enter(Mouse* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(4, 6));
  if (enemy->hitbox) enemy->hitbox->isTrigger = false;
  enemy->Ye = true;
  enemy->moveSpeed = 8;
  enemy->moving = true;
  enemy->fleeing = true;
  enemy->call(1, 0.75f);
}

void FleeState::Execute() {
  if (enemy->bird) enemy->set_sorting(9);
  // The flight times out only once the snake has been seen leaving the sight area.
  if (enemy->cantsee) {
    patrolTimer += dt();
    if (patrolTimer >= patrolDuration) {
      enemy->cantsee = false;
      enemy->FTarget = nullptr;
      enemy->ChangeState(std::make_unique<IdleState>());
    }
  }
  enemy->moving = true;
  enemy->set_moving(true);
  if (enemy->FTarget) enemy->FMove();
}

void FleeState::Exit() {
  enemy->Ye = false;
  enemy->cantsee = false;
  enemy->FTarget = nullptr;
  enemy->moveSpeed = 6;
  if (enemy->hitbox) enemy->hitbox->isTrigger = true;
  enemy->fleeing = false;
  enemy->spawn = 0;
  if (enemy->bird) enemy->set_sorting(2);
}

void BitState::Enter(Mouse* owner) {
  enemy = owner;
  patrolDuration = static_cast<float>(creature_range(1, 4));
  enemy->random_heading(which, enemy->stuck);
  enemy->bit = true;
  enemy->call(0, 0.75f);
}

void BitState::Execute() {
  if (enemy->moveSpeed > 0) {
    patrolTimer += dt();
    if (patrolTimer >= patrolDuration) {
      patrolTimer = 0;
      enemy->random_heading(which, enemy->stuck);
    }
    enemy->set_moving(true);
    enemy->NMove();
  } else {
    enemy->set_moving(false);
  }
}

void BitState::Exit() { enemy->bit = false; }

// ---------------------------------------------------------------- sight and pin

void Mousesupp::update() {
  if (moose) moose->moveSpeed = 0;
}

void Mousesupp::on_destroy() {
  if (spoog) engine().destroy(spoog.get());
}

ENG_REGISTER_COMPONENT(Mouse);
ENG_REGISTER_COMPONENT(MSight);
ENG_REGISTER_COMPONENT(Mousesupp);

}  // namespace game
