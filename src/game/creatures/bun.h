// The bunny, the larger prey: the mouse's pattern with a faster flight, no bird variant,
// no heading freeze and no pecking, and a call gate that runs every frame.
#pragma once

#include "game/creatures/creature.h"
#include "game/creatures/prey_sight.h"

namespace game {

struct BunKind;

class Bun : public Prey<Bun> {
  ENG_COMPONENT(Bun)
 public:
  using Kind = BunKind;

  bool test = false;  // not counted into the spawner's population

  template <class V>
  void fields(V& v) {
    walker_fields(v);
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

  void on_enable() override;
  void start() override;
  void update() override;

  // Plays the bunny call on this bunny's sound slot, if it holds one.
  void call() { call_voice(0); }
};

struct BunKind : PreyKind<Bun> {
  using Threatened = FleeStateOf<BunKind>;
  static constexpr StateNames names{"IdleState1", "PatrolState1", "FleeState1", "BitState1"};
  static constexpr float flight_speed = 15, after_flight_speed = 5;

  static Voice voice(const Bun&) { return Voice::Bunny; }
  static eng::GameObject* scent_mark(Bun& b);
  static void start_flight(Bun& b) { b.call(); }
  static void bitten(Bun& b) { b.call(); }
};

using IdleState1 = IdleStateOf<BunKind>;
using PatrolState1 = PatrolStateOf<BunKind>;
using FleeState1 = FleeStateOf<BunKind>;
using BitState1 = BitStateOf<BunKind>;

// The bunny's sight area, the same as the mouse's.
class BSight : public PreySight<Bun> {
  ENG_COMPONENT(BSight)
};

}  // namespace game
