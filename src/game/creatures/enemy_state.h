// The creatures' small state machines: one state interface per owner class, and the slot
// that holds an owner's current state.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/field.h"

namespace eng {
class Collider2D;
}

namespace game {

// The contract every state of one owner class keeps. The four operations are in their
// fixed slot order; the contact notification is never called by an owner, contacts reach
// the owners' own trigger handlers.
template <class Owner>
class EnemyState {
 public:
  virtual ~EnemyState() = default;
  virtual void Execute() = 0;
  virtual void Enter(Owner* owner) = 0;
  virtual void Exit() = 0;
  virtual void OnTriggerEnter2D(eng::Collider2D&) {}

  // For the dump: which state this is.
  virtual const char* name() const = 0;

  // The owner, set in Enter. States belong to their owner, so a plain pointer is safe.
  Owner* enemy = nullptr;
};

class Mouse;
class Bun;
class Boar;
using IEnemyState = EnemyState<Mouse>;
using IEnemyState1 = EnemyState<Bun>;
using IEnemyState3 = EnemyState<Boar>;

// An owner's current state. A state may change the state inside its own Execute() and
// then go on running the rest of that Execute() on itself, so a replaced state is kept in
// `retired_` until the outermost Execute() or change has returned.
template <class Owner>
class StateSlot {
 public:
  using State = EnemyState<Owner>;

  State* get() const { return current_.get(); }
  explicit operator bool() const { return current_ != nullptr; }

  void change(std::unique_ptr<State> next, Owner* owner) {
    if (!next) return;
    ++busy_;
    if (current_) current_->Exit();
    if (current_) retired_.push_back(std::move(current_));
    current_ = std::move(next);
    State* entered = current_.get();
    entered->Enter(owner);
    settle();
  }

  void execute() {
    if (!current_) return;
    ++busy_;
    current_->Execute();
    settle();
  }

  // A copy of a creature starts with no state; its own start gives it one.
  StateSlot() = default;
  StateSlot(const StateSlot&) {}
  StateSlot& operator=(const StateSlot&) { return *this; }

 private:
  void settle() {
    if (--busy_ == 0) retired_.clear();
  }
  std::unique_ptr<State> current_;
  std::vector<std::unique_ptr<State>> retired_;
  int busy_ = 0;
};

}  // namespace game

// The current state shows in the dump by its name. It is the creature's own and cannot be
// authored; copies start without one.
namespace eng {
template <class Owner>
struct FieldTraits<game::StateSlot<Owner>> {
  static const char* name() { return "state"; }
  static void to_json(const game::StateSlot<Owner>& v, Json& out, DumpContext&) {
    json_set_string_or_null(v ? v.get()->name() : nullptr, out);
  }
  static bool from_json(game::StateSlot<Owner>&, const Json& in, LoadContext&, std::string& err) {
    if (json_is_null(in)) return true;
    err = "the current state is chosen by the creature itself and cannot be set";
    return false;
  }
  static void copy(game::StateSlot<Owner>&, const game::StateSlot<Owner>&, CopyContext&) {}
};
}  // namespace eng
