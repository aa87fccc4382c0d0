// The bunny, the larger prey: the mouse's pattern with a faster flight, no bird variant,
// no heading freeze and no pecking, and a call gate that runs every frame.
#pragma once

#include <memory>

#include "game/creatures/enemy_state.h"
#include "game/creatures/prey_sight.h"
#include "game/creatures/walker.h"
#include "game/snake/snek_head.h"
#include "platform/anim/animator.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/sprite_renderer.h"

namespace game {

class Bun : public Walker {
  ENG_COMPONENT(Bun)
 public:
  eng::Ref<eng::Animator> anim;  // "IsMoving"
  eng::Ref<eng::SpriteRenderer> sp;
  bool Ye = false;
  eng::Ref<eng::GameObject> FTarget;
  bool bit = false;
  bool cantsee = false;
  bool moving = false;
  int spawn = 0;
  bool fleeing = false;
  bool test = false;  // not counted into the spawner's population

  template <class V>
  void fields(V& v) {
    v("anim", anim);
    v("Lrot", Lrot);
    v("CP", CP);
    v("LP", LP);
    v("moveSpeed", moveSpeed);
    v("sp", sp);
    v("Ye", Ye);
    v("FTarget", FTarget);
    v("bit", bit);
    v("cantsee", cantsee);
    v("currentState", currentState);
    v("moving", moving);
    v("spawn", spawn);
    v("AudioPlaying", AudioPlaying);
    v("WhichAp", WhichAp);
    v("fleeing", fleeing);
    v("test", test);
  }

  void ChangeState(std::unique_ptr<IEnemyState1> newState);
  IEnemyState1* current_state() const { return currentState.get(); }

  void Fface();
  void FMove();

  void on_enable() override;
  void start() override;
  void update() override;
  void on_disable() override;
  void on_trigger_enter(eng::Collider2D& other) override;

  eng::Routine smellsyo();
  eng::Routine RandoSqueaks();

  // Plays the bunny call on this bunny's sound slot, if it holds one.
  void call();
  void set_moving(bool on);

 private:
  StateSlot<Bun> currentState;
};

class IdleState1 : public IEnemyState1 {
 public:
  float idleTimer = 0, idleDuration = 0;
  void Enter(Bun* owner) override;
  void Execute() override;
  void Exit() override {}
  const char* name() const override { return "IdleState1"; }
};

class PatrolState1 : public IEnemyState1 {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Bun* owner) override;
  void Execute() override;
  void Exit() override {}
  const char* name() const override { return "PatrolState1"; }
};

class FleeState1 : public IEnemyState1 {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Bun* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "FleeState1"; }
};

class BitState1 : public IEnemyState1 {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Bun* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "BitState1"; }
};

// The bunny's sight area, the same as the mouse's.
class BSight : public PreySight<Bun> {
  ENG_COMPONENT(BSight)
};

}  // namespace game
