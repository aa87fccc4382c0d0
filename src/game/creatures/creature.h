// The family of animals with a state machine: the prey (mouse, bird, bunny) and the
// ground enemies (boar, fox). One class per kind carries the kind's own rules; what the
// kinds share is here, once, over a small traits type per kind (`Self::Kind`):
//
//   using Owner              the animal class
//   using Threatened         the state a threat sends it to (flight or attack)
//   threat(owner)            what it flees from or attacks
//   names                    the state names the dump shows
//   patrol_speed, ...        speeds and the ranges of the state timers
//   voice(owner)             which voice-slot table it calls on
//   scent_every, scent_mark  how often it marks its trail, and from which pool
//   rest, end_rest, ...      the kind's own additions to the shared states
//
// `KindDefaults` and `PreyKind` give the hooks that do nothing or the same for every kind.
#pragma once

#include <memory>

#include "game/creatures/enemy_state.h"
#include "game/creatures/walker.h"
#include "platform/physics2d/physics2d.h"  // the colliders its contact handlers read

namespace game {

// The frame time, for the creatures' own timers.
float creature_dt();
// The snake is down a burrow: the creatures near it freeze.
bool snake_in_burrow();

template <class Self>
class Creature : public Walker {
 public:
  using State = EnemyState<Self>;

  bool moving = false;  // moved since the last scent mark
  int spawn = 0;        // once-gate of the kind's calls, re-armed when a threat ends

  // The only way the current state is replaced (also from the capture).
  void ChangeState(std::unique_ptr<State> next) {
    currentState.change(std::move(next), static_cast<Self*>(this));
  }
  State* current_state() const { return currentState.get(); }

  void set_anim(const char* name, bool on) {
    if (anim) anim->SetBool(name, on);
  }

  // Gives the voice slot back, if it holds one.
  void on_disable() override {
    if (!AudioPlaying) return;
    give_back_voice(voice());
    AudioPlaying = false;
  }

  // Every `scent_every` seconds, while it has moved since the last mark, leaves a mark
  // from its pool where it stands.
  eng::Routine smellsyo() {
    for (;;) {
      co_await eng::seconds(Self::Kind::scent_every);
      if (!moving) continue;
      if (eng::GameObject* mark = Self::Kind::scent_mark(*self())) {
        drop_mark(mark);
        co_await eng::seconds(0.1);
        moving = false;
      }
    }
  }

 protected:
  Self* self() { return static_cast<Self*>(this); }
  Voice voice() const { return Self::Kind::voice(*static_cast<const Self*>(this)); }
  // A slot in its kind's table, if one is free.
  bool take_voice() { return Walker::take_voice(voice()); }
  // Plays clip `clip` of its kind on the slot it holds, if it holds one.
  void call_voice(int clip, float volume = -1) {
    if (AudioPlaying) play_on_slot(voice(), clip, volume);
  }
  // Makes the kind's call `call` every five seconds while the routine runs.
  template <class Call>
  eng::Routine calls_every_five_seconds(Call call) {
    for (;;) {
      co_await eng::seconds(5);
      call();
    }
  }

  StateSlot<Self> currentState;
};

// What the prey share: the threat they run from, and their flight.
template <class Self>
class Prey : public Creature<Self> {
 public:
  bool Ye = false;  // in flight: the facing follows the flight
  eng::Ref<eng::GameObject> FTarget;
  bool bit = false;
  bool cantsee = false;  // the snake was seen leaving the sight area during this flight
  bool fleeing = false;

  // Up axis directly away from FTarget.
  void Fface() {
    if (FTarget) this->look_along(-(FTarget->position() - this->game_object().position()));
  }
  // Directly away from FTarget by moveSpeed x frame time; nothing without a target.
  void FMove() {
    if (FTarget) this->step_towards(FTarget->position(), -this->moveSpeed * creature_dt());
  }

  // Rocks and water turn it; water also slows it to a crawl.
  void on_trigger_enter(eng::Collider2D& other) override {
    if (Self::Kind::heading_frozen(*this->self())) return;
    if (other.compare_tag("Rock")) {
      this->Lrot = static_cast<float>(creature_range(0, 360));
    } else if (other.compare_tag("Agua")) {
      this->Lrot = static_cast<float>(creature_range(0, 360));
      this->moveSpeed = 1;
    }
  }

 protected:
  // Faces the heading point, or away from the threat while it flees unbitten.
  void face_heading_or_away() {
    if ((!FTarget && !Ye) || bit) this->face();
    if (FTarget && !bit) Fface();
  }
  // The call gate: the calls routine `calls` is silenced while fleeing, and once after
  // each flight (and after the first wake), so it calls again only after a sleep.
  void gate_calls(const char* calls) {
    if (fleeing) this->stop_routine(calls);
    if (!fleeing && this->spawn == 0) {
      this->stop_routine(calls);
      this->spawn += 1;
    }
  }
};

// ---------------------------------------------------------------- traits defaults

// The names of a kind's states, as the dump shows them.
struct StateNames {
  const char *idle, *patrol, *flee, *bit;
};

template <class O>
struct KindDefaults {
  using Owner = O;
  static constexpr int idle_from = 1, idle_to = 10;  // seconds, drawn whole
  static constexpr int patrol_from = 1, patrol_to = 6;
  static constexpr float patrol_speed = 6;
  static constexpr double scent_every = 5;
  static bool heading_frozen(const O&) { return false; }
  static void rest(O&) {}
  static void end_rest(O&) {}
  static void start_walk(O&) {}
  static void walking(O&) {}
  static void end_walk(O&) {}
};

template <class O>
struct PreyKind : KindDefaults<O> {
  static constexpr int flight_from = 4, flight_to = 6;
  static constexpr int struggle_from = 1, struggle_to = 4;
  static eng::Ref<eng::GameObject>& threat(O& o) { return o.FTarget; }
  static void rest(O& o) { o.Ye = false; }
  static void start_walk(O& o) { o.Ye = false; }
  static void start_flight(O&) {}
  static void end_flight(O&) {}
  static void bitten(O&) {}
};

// ---------------------------------------------------------------- the shared states

// A whole number of seconds from `from` included to `to` excluded, for a state timer.
inline float draw_seconds(int from, int to) { return static_cast<float>(creature_range(from, to)); }

// Adds the frame time to `timer`; true once it reaches `duration`.
inline bool times_out(float& timer, float duration) {
  timer += creature_dt();
  return timer >= duration;
}

// The states that walk: a timer, its duration, and the coin of the last heading drawn.
template <class K>
class WalkingState : public EnemyState<typename K::Owner> {
 public:
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;
};

template <class K>
class PatrolStateOf;

// A known threat sends the animal to the state its kind answers threats with.
template <class K>
void answer_threat(typename K::Owner& e) {
  if (K::threat(e)) e.ChangeState(std::make_unique<typename K::Threatened>());
}

// Rests for a whole number of seconds, then walks; a threat ends the rest at once.
template <class K>
class IdleStateOf : public EnemyState<typename K::Owner> {
 public:
  float idleTimer = 0, idleDuration = 0;
  void Enter(typename K::Owner* owner) override {
    this->enemy = owner;
    idleDuration = draw_seconds(K::idle_from, K::idle_to);
    K::rest(*owner);
  }
  void Execute() override {
    auto* e = this->enemy;
    e->set_moving(false);
    if (times_out(idleTimer, idleDuration)) e->ChangeState(std::make_unique<PatrolStateOf<K>>());
    answer_threat<K>(*e);
  }
  void Exit() override { K::end_rest(*this->enemy); }
  const char* name() const override { return K::names.idle; }
};

// Walks a new heading for a whole number of seconds, then rests; a threat ends the walk.
template <class K>
class PatrolStateOf : public WalkingState<K> {
 public:
  void Enter(typename K::Owner* owner) override {
    this->enemy = owner;
    this->patrolDuration = draw_seconds(K::patrol_from, K::patrol_to);
    owner->random_heading(this->which, K::heading_frozen(*owner));
    K::start_walk(*owner);
    owner->moveSpeed = K::patrol_speed;
    owner->moving = true;
  }
  void Execute() override {
    auto* e = this->enemy;
    K::walking(*e);
    if (times_out(this->patrolTimer, this->patrolDuration))
      e->ChangeState(std::make_unique<IdleStateOf<K>>());
    e->moving = true;
    e->set_moving(true);
    e->NMove();
    answer_threat<K>(*e);
  }
  void Exit() override { K::end_walk(*this->enemy); }
  const char* name() const override { return K::names.patrol; }
};

// Runs straight away from the threat. The flight times out only once the snake has been
// seen leaving the sight area.
template <class K>
class FleeStateOf : public WalkingState<K> {
 public:
  void Enter(typename K::Owner* owner) override {
    this->enemy = owner;
    this->patrolDuration = draw_seconds(K::flight_from, K::flight_to);
    owner->Ye = true;
    owner->moveSpeed = K::flight_speed;
    owner->moving = true;
    owner->fleeing = true;
    K::start_flight(*owner);
  }
  void Execute() override {
    auto* e = this->enemy;
    K::walking(*e);
    if (e->cantsee && times_out(this->patrolTimer, this->patrolDuration)) {
      e->cantsee = false;
      e->FTarget = nullptr;
      e->ChangeState(std::make_unique<IdleStateOf<K>>());
    }
    e->moving = true;
    e->set_moving(true);
    if (e->FTarget) e->FMove();
  }
  void Exit() override {
    auto* e = this->enemy;
    e->Ye = false;
    e->cantsee = false;
    e->FTarget = nullptr;
    e->moveSpeed = K::after_flight_speed;
    e->fleeing = false;
    e->spawn = 0;
    K::end_flight(*e);
  }
  const char* name() const override { return K::names.flee; }
};

// Held in the snake's jaws: struggles on random headings while it may still move.
template <class K>
class BitStateOf : public WalkingState<K> {
 public:
  void Enter(typename K::Owner* owner) override {
    this->enemy = owner;
    this->patrolDuration = draw_seconds(K::struggle_from, K::struggle_to);
    owner->random_heading(this->which, K::heading_frozen(*owner));
    owner->bit = true;
    K::bitten(*owner);
  }
  void Execute() override {
    auto* e = this->enemy;
    if (!(e->moveSpeed > 0)) return e->set_moving(false);
    if (times_out(this->patrolTimer, this->patrolDuration)) {
      this->patrolTimer = 0;
      e->random_heading(this->which, K::heading_frozen(*e));
    }
    e->set_moving(true);
    e->NMove();
  }
  void Exit() override { this->enemy->bit = false; }
  const char* name() const override { return K::names.bit; }
};

}  // namespace game
