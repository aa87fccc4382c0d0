// The mouse, and with `bird` set the ground bird: the snake's smallest prey. It rests and
// wanders, flees straight away from the snake it sees, and struggles in random directions
// once bitten.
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

class Mouse : public Walker {
  ENG_COMPONENT(Mouse)
 public:
  eng::Ref<eng::Animator> anim;  // "IsMoving", "Peck"
  bool Exhausted = false;        // the sleep anchor's stay check leaves it asleep
  eng::Ref<eng::SpriteRenderer> sp;
  eng::Ref<eng::BoxCollider2D> hitbox;  // solid during flight, a trigger otherwise
  bool bird = false;
  bool Ye = false;  // in flight: facing and bird size follow it
  eng::Ref<eng::GameObject> FTarget;
  bool bit = false;
  bool cantsee = false;  // the snake was seen leaving the sight area during this flight
  bool moving = false;  // moved since the last scent mark
  bool stuck = false;   // heading frozen for good
  bool fleeing = false;
  int which = 0;      // 1 asks the "NonU" pass to peck
  int spawn = 0;      // once-gate of the call stop in "NonU"
  bool toot = false;  // outside the spawned population

  template <class V>
  void fields(V& v) {
    v("anim", anim);
    v("Lrot", Lrot);
    v("CP", CP);
    v("LP", LP);
    v("moveSpeed", moveSpeed);
    v("Exhausted", Exhausted);
    v("sp", sp);
    v("hitbox", hitbox);
    v("bird", bird);
    v("Ye", Ye);
    v("FTarget", FTarget);
    v("bit", bit);
    v("cantsee", cantsee);
    v("AudioPlaying", AudioPlaying);
    v("WhichAp", WhichAp);
    v("moving", moving);
    v("stuck", stuck);
    v("fleeing", fleeing);
    v("which", which);
    v("spawn", spawn);
    v("toot", toot);
    v("currentState", currentState);
  }

  // The only way the current state is replaced (also from the capture).
  void ChangeState(std::unique_ptr<IEnemyState> newState);
  IEnemyState* current_state() const { return currentState.get(); }

  // Up axis directly away from FTarget.
  void Fface();
  // Directly away from FTarget by moveSpeed x frame time; nothing without a target.
  void FMove();

  void on_enable() override;
  void start() override;
  void update() override;
  void on_disable() override;
  void on_trigger_enter(eng::Collider2D& other) override;

  eng::Routine smellsyo();
  eng::Routine Peck();
  eng::Routine RandoSqueaks();
  eng::Routine RandoBcall();
  eng::Routine NonU();

  // Plays a call on this mouse's sound slot, if it holds one: clip `MouseSo[0]` for a
  // mouse; `BirbSo[bird_clip]` at `bird_volume` for a bird.
  void call(int bird_clip, float bird_volume);
  void set_sorting(int order);
  void set_moving(bool on);

 private:
  StateSlot<Mouse> currentState;
};

class IdleState : public IEnemyState {
 public:
  float idleTimer = 0, idleDuration = 0;
  void Enter(Mouse* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "IdleState"; }
};

class PatrolState : public IEnemyState {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Mouse* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "PatrolState"; }
};

class FleeState : public IEnemyState {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Mouse* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "FleeState"; }
};

class BitState : public IEnemyState {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
  void Enter(Mouse* owner) override;
  void Execute() override;
  void Exit() override;
  const char* name() const override { return "BitState"; }
};

// The mouse's sight area: a seen, unhidden snake head becomes the mouse's threat.
class MSight : public PreySight<Mouse> {
  ENG_COMPONENT(MSight)
};

// Holds a mouse in place while its states run; takes `spoog` with it when destroyed.
class Mousesupp : public eng::Component {
  ENG_COMPONENT(Mousesupp)
 public:
  eng::Ref<Mouse> moose;
  eng::Ref<eng::GameObject> spoog;

  template <class V>
  void fields(V& v) {
    v("moose", moose);
    v("spoog", spoog);
  }

  void start() override {}
  void update() override;
  void on_destroy() override;
};

}  // namespace game
