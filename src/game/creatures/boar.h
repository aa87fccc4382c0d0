// The boar, and with `fox` set the fox: the snake's ground enemies. They wander like the
// prey, charge the snake part they see and bite on a two-second rhythm while in range.
// The bite itself is only the animator bool "Bite" raised for one frame; the damage is
// done by the authored "BoarB" areas that the bite animation switches.
#pragma once

#include <memory>

#include "game/creatures/enemy_state.h"
#include "game/creatures/walker.h"
#include "platform/anim/animator.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/sprite_renderer.h"

namespace game {

class Boar : public Walker {
  ENG_COMPONENT(Boar)
 public:
  eng::Ref<eng::Animator> anim;  // "IsMoving", "Bite"
  eng::Ref<eng::SpriteRenderer> sp;
  eng::Ref<eng::GameObject> TargetE;  // the snake part being attacked
  float MeleeRange = 0;
  bool moving = false;
  int spawn = 0;  // once-gate for restarting the idle calls
  bool fox = false;

  template <class V>
  void fields(V& v) {
    v("anim", anim);
    v("Lrot", Lrot);
    v("CP", CP);
    v("LP", LP);
    v("moveSpeed", moveSpeed);
    v("sp", sp);
    v("currentState", currentState);
    v("TargetE", TargetE);
    v("MeleeRange", MeleeRange);
    v("moving", moving);
    v("spawn", spawn);
    v("WhichAp", WhichAp);
    v("AudioPlaying", AudioPlaying);
    v("fox", fox);
  }

  // A target is set and no further away than MeleeRange, z included.
  bool InMeleeRange() const;

  void ChangeState(std::unique_ptr<IEnemyState3> newState);
  IEnemyState3* current_state() const { return currentState.get(); }

  // Up axis towards TargetE.
  void Tface();

  void on_enable() override;
  void start() override;
  void update() override;
  void on_disable() override;
  void on_trigger_enter(eng::Collider2D& other) override;

  eng::Routine smellsyo();
  eng::Routine RandoSqueaks();

  // Plays a call on the boar's (or fox's) sound slot, if it holds one; a clip index of -1
  // has no call for that kind.
  void call(int boar_clip, int fox_clip);
  void set_anim(const char* name, bool on);

 private:
  StateSlot<Boar> currentState;
};

class IdleState3 : public IEnemyState3 {
 public:
  float idleTimer = 0, idleDuration = 0;
  void Enter(Boar* owner) override;
  void Execute() override;
  void Exit() override {}
  const char* name() const override { return "IdleState3"; }
};

class PatrolState3 : public IEnemyState3 {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Boar* owner) override;
  void Execute() override;
  void Exit() override {}
  const char* name() const override { return "PatrolState3"; }
};

class AttackState : public IEnemyState3 {
 public:
  float attackTimer = 0, attackCooldown = 0;
  bool canAttack = false;
  void Enter(Boar* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "AttackState"; }

 private:
  void attack_step();
};

// The boar's sight area: the snake's head or any body segment, seen unhidden, becomes the
// target; any of them leaving clears it unless `nah`.
class BSight1 : public eng::Component {
  ENG_COMPONENT(BSight1)
 public:
  eng::Ref<Boar> boar;
  bool nah = false;

  template <class V>
  void fields(V& v) {
    v("boar", boar);
    v("nah", nah);
  }

  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_stay(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
};

}  // namespace game
