// The mouse, and with `bird` set the ground bird: the snake's smallest prey. It rests and
// wanders, flees straight away from the snake it sees, and struggles in random directions
// once bitten.
#pragma once

#include "game/creatures/creature.h"
#include "game/creatures/prey_sight.h"
#include "platform/physics2d/physics2d.h"

namespace game {

struct MouseKind;

class Mouse : public Prey<Mouse> {
  ENG_COMPONENT(Mouse)
 public:
  using Kind = MouseKind;

  bool Exhausted = false;               // the sleep anchor's stay check leaves it asleep
  eng::Ref<eng::BoxCollider2D> hitbox;  // solid during flight, a trigger otherwise
  bool bird = false;
  bool stuck = false;  // heading frozen for good
  int which = 0;       // 1 asks the "NonU" pass to peck
  bool toot = false;   // outside the spawned population

  template <class V>
  void fields(V& v) {
    walker_fields(v);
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

  void on_enable() override;
  void start() override;
  void update() override;

  eng::Routine Peck();
  eng::Routine NonU();

  // Plays a call on this mouse's sound slot, if it holds one: clip `MouseSo[0]` for a
  // mouse; `BirbSo[bird_clip]` at `bird_volume` for a bird.
  void call(int bird_clip, float bird_volume);
  void set_sorting(int order);

 private:
  friend struct MouseKind;
  // A bird draws above the ground cover while it walks or flies.
  void walk_sorting(bool up);
};

// The mouse's own additions to the shared states: the peck drawn while resting, the
// frozen heading, the solid body and the calls in flight, and the bird's drawing order.
struct MouseKind : PreyKind<Mouse> {
  using Threatened = FleeStateOf<MouseKind>;
  static constexpr StateNames names{"IdleState", "PatrolState", "FleeState", "BitState"};
  static constexpr float flight_speed = 8, after_flight_speed = 6;
  static constexpr double scent_every = 3;

  static Voice voice(const Mouse& m) { return m.bird ? Voice::Bird : Voice::Mouse; }
  static eng::GameObject* scent_mark(Mouse& m);
  static bool heading_frozen(const Mouse& m) { return m.stuck; }
  static void rest(Mouse& m);
  static void end_rest(Mouse& m);
  static void walking(Mouse& m) { m.walk_sorting(true); }
  static void end_walk(Mouse& m) { m.walk_sorting(false); }
  static void start_flight(Mouse& m);
  static void end_flight(Mouse& m);
  static void bitten(Mouse& m) { m.call(0, 0.75f); }
};

using IdleState = IdleStateOf<MouseKind>;
using PatrolState = PatrolStateOf<MouseKind>;
using FleeState = FleeStateOf<MouseKind>;
using BitState = BitStateOf<MouseKind>;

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
