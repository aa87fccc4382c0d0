// The boar, and with `fox` set the fox: the snake's ground enemies. They wander like the
// prey, charge the snake part they see and bite on a two-second rhythm while in range.
// The bite itself is only the animator bool "Bite" raised for one frame; the damage is
// done by the authored "BoarB" areas that the bite animation switches.
#pragma once

#include "game/creatures/creature.h"
#include "platform/physics2d/physics2d.h"

namespace game {

struct BoarKind;

class Boar : public Creature<Boar> {
  ENG_COMPONENT(Boar)
 public:
  using Kind = BoarKind;

  eng::Ref<eng::GameObject> TargetE;  // the snake part being attacked
  float MeleeRange = 0;
  bool fox = false;

  template <class V>
  void fields(V& v) {
    walker_fields(v);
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

  // Up axis towards TargetE.
  void Tface();

  void on_enable() override;
  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;

  // Plays a call on the boar's (or fox's) sound slot, if it holds one; a clip index of -1
  // has no call for that kind.
  void call(int boar_clip, int fox_clip) { call_voice(fox ? fox_clip : boar_clip); }
};

class AttackState;

struct BoarKind : KindDefaults<Boar> {
  using Threatened = AttackState;
  static constexpr StateNames names{"IdleState3", "PatrolState3", nullptr, nullptr};

  static eng::Ref<eng::GameObject>& threat(Boar& b) { return b.TargetE; }
  static Voice voice(const Boar& b) { return b.fox ? Voice::Fox : Voice::Boar; }
  static eng::GameObject* scent_mark(Boar& b);
};

using IdleState3 = IdleStateOf<BoarKind>;
using PatrolState3 = PatrolStateOf<BoarKind>;

// Charges the target and bites on a two-second rhythm while in range.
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
  // Its stay looks only for a part of the snake.
  std::span<const std::string_view> stay_tags() const override;
};

}  // namespace game
