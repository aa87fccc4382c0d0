// Components: behaviour attached to a scene object, called by the engine at fixed moments.
//
// Lifecycle (see docs/architecture.md for the full contract):
//   awake      once, when the object is first active in the hierarchy
//   on_enable  each time the component is enabled on an active object
//   start      once, in step 2 of the first frame after it became enabled and active
//   update     every frame while enabled and active (step 3)
//   on_disable the reverse of on_enable; destroying an enabled component calls it first
//   on_destroy once, when destroyed, if awake had run
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/field.h"
#include "platform/core/object.h"
#include "platform/core/update_list.h"
#include "platform/routines/routine.h"

namespace eng {

class GameObject;
class Engine;
class Collider2D;
struct RoutineRec;

// The contact hooks a component type overrides. The contact pass hands a call only to the
// components that override its hook: the others would run the empty default.
enum ContactHooks : uint8_t {
  kHearsEnter = 1,
  kHearsStay = 2,
  kHearsExit = 4,
  kHearsAll = kHearsEnter | kHearsStay | kHearsExit,
  // Its stay_tags() come from the class that gives it its on_trigger_stay. A subclass that
  // handles stays anew without naming its own tags hears them all.
  kStayTagsHold = 8,
  // Its quiet_stays() comes from the class that gives it its on_trigger_stay, likewise.
  kQuietStaysHold = 16,
};

// When a stay handler has nothing to do: while the engine's count of watched changes on
// `channel` (Engine::watched_changes) stands at `at`. A channel below 0 promises nothing.
struct QuietStays {
  int channel = -1;
  uint64_t at = 0;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;
  // From the engine's block store (platform/memory/slab.h): the update loop walks components
  // in creation order, and those made one after another then lie one after another.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  virtual const char* type_name() const = 0;
  virtual void visit_fields(FieldVisitor& v) = 0;
  virtual std::unique_ptr<Component> make_blank() const = 0;

  // Hooks. Do nothing by default.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  // The default marks the component as having no frame tick, so the engine stops
  // calling it; an override must not call this base version.
  virtual void update() { no_update_ = true; }
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(Collider2D&) {}
  virtual void on_trigger_stay(Collider2D&) {}
  virtual void on_trigger_exit(Collider2D&) {}
  // Which of the three above this type overrides (ENG_COMPONENT works it out); read once,
  // when the component is made. A type written without the macro hears every call.
  virtual uint8_t overridden_contact_hooks() const { return kHearsAll; }
  // The tags of the colliders whose stays this type's on_trigger_stay can act on: a stay
  // from a collider whose object carries none of them does nothing, so the contact pass
  // may pass it over (it looks at the tags again whenever one is written). Empty: any.
  virtual std::span<const std::string_view> stay_tags() const { return {}; }
  // While the count it names stands at its `at`, this type's on_trigger_stay does nothing,
  // so the contact pass may pass over its stays. `at` may change only inside that handler:
  // the pass reads it when it lists the component's stays and again after each stay it
  // hands it.
  virtual QuietStays quiet_stays() const { return {}; }
  // The loop that ticks a run of this exact type (ENG_COMPONENT makes it); read once, when
  // the component is made. Null: the update pass calls it through the virtual table.
  virtual UpdateRunner update_runner() const { return nullptr; }
  // A final type whose tick has nothing to do on most frames may keep everything that
  // decides so in a small record of its own (a TickRecord, made with the component and
  // kept for its life), name it here and declare `static bool tick_has_work(const R&)`
  // for its record type R: a run of that type (see ENG_COMPONENT) then reads the records,
  // which lie side by side, and touches a component only to call the update that its
  // record says has work. The test must hold whenever update would do anything. Read
  // once, when the component is made.
  virtual const void* tick_record() const { return nullptr; }
  // Whether this exact type may have a frame tick (ENG_COMPONENT works it out); read once,
  // when the component is made. One that has none (its update is the base one) never
  // joins the update list: its tick would only mark it idle.
  virtual bool may_tick() const { return true; }
  uint8_t contact_hooks() const { return hooks_; }

  // Checks authored values after a load (arrays too short for the rules, say); each
  // problem is reported with the file and object path, and fails the load.
  virtual void validate(std::vector<std::string>& problems) const { (void)problems; }

  // Subclasses that add no fields inherit this empty list.
  template <class V>
  void fields(V&) {}

  GameObject& game_object() const { return *go_; }
  GameObject* game_object_ptr() const { return go_; }
  Engine& engine() const { return *engine_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // From now on every change of this component's enabled flag, and its destruction,
  // counts in Engine::watched_changes(channel) (as GameObject::watch_switches).
  void watch_switches(int channel = 0) { watch_switches_ |= static_cast<uint8_t>(1u << channel); }
  // Enabled and on an object active in the hierarchy.
  bool is_active_and_enabled() const;
  bool started() const { return started_; }
  // A component whose tick has nothing to do until something it is told of happens may
  // pass over its ticks: while paused, update is not called (every other hook is). The
  // pause outlives disabling, deactivation and its start; resume_updates() ends it, and a
  // later one resumed in the middle of the frame's pass ticks in that pass.
  void pause_updates();
  void resume_updates();
  bool updates_paused() const { return updates_paused_; }

  // Routines. The first step runs before start_routine returns. Starting on an
  // object that is not active in the hierarchy does nothing.
  void start_routine(std::string_view name, Routine r);
  // Stops every running instance of that name on this component.
  void stop_routine(std::string_view name);
  void stop_all_routines();
  bool routine_running(std::string_view name) const;

 private:
  friend class Engine;
  friend class SceneBuilder;
  friend class GameObject;
  friend class UpdateList;
  template <void (*Tick)(Component*), bool MayDrop>
  friend void detail::run_updates(UpdateList&, std::size_t, std::size_t);
  // The flags first, in what the base object leaves over: a component without fields of
  // its own is 56 bytes, and one with a few fits a cache line, which the update pass reads.
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;  // on_enable ran and on_disable has not yet
  bool started_ = false;
  bool queued_start_ = false;
  bool destroyed_ = false;
  bool no_update_ = false;
  bool updates_paused_ = false;
  uint8_t hooks_ = 0;  // overridden_contact_hooks(), kept from its registration
  uint8_t watch_switches_ = 0;  // the channels it is watched on, see watch_switches()
  uint32_t update_slot_ = UINT32_MAX;  // its place in the engine's updaters, if there
  GameObject* go_ = nullptr;
  Engine* engine_ = nullptr;
  // Routines owned by this component, live or not yet freed, newest first (linked
  // through the records).
  RoutineRec* routines_ = nullptr;
};

// The base of a tick record (Component::tick_record): from the block store, apart from the
// components, so the records of components made one after another share cache lines.
struct TickRecord {
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};

using ComponentFactory = std::unique_ptr<Component> (*)();

// The component types scene data may name.
bool register_component_factory(const char* name, ComponentFactory f);
ComponentFactory find_component_factory(std::string_view name);
std::vector<std::string> registered_component_names();

namespace detail {
// Takes the three hooks as named on the concrete type: each comes from the class that
// declares it last, and Component itself means "not overridden".
template <class E, class S, class X, class T, class Q>
constexpr uint8_t contact_hooks_of(void (E::*)(Collider2D&), void (S::*)(Collider2D&),
                                   void (X::*)(Collider2D&),
                                   std::span<const std::string_view> (T::*)() const,
                                   QuietStays (Q::*)() const) {
  return (std::is_same_v<E, Component> ? 0 : kHearsEnter) |
         (std::is_same_v<S, Component> ? 0 : kHearsStay) |
         (std::is_same_v<X, Component> ? 0 : kHearsExit) |
         (!std::is_same_v<S, Component> && std::is_same_v<S, T> ? kStayTagsHold : 0) |
         (!std::is_same_v<S, Component> && std::is_same_v<S, Q> ? kQuietStaysHold : 0);
}

// Whether a type's update may be the base one, which marks the component as having no
// frame tick: `&T::update` names the class that declares it last.
template <class X>
constexpr bool may_be_base_update(void (X::*)()) {
  return std::is_same_v<X, Component>;
}

// Step 3 over updaters [i, end): each whose byte is set, by Tick (a run's own type's
// direct call, or the virtual call over a mixed stretch). Its bytes are read again after
// each call, which may switch a later one on or off. MayDrop: Tick may be the base update
// (a type that overrides it never marks itself, so its loop need not look).
template <void (*Tick)(Component*), bool MayDrop>
void run_updates(UpdateList& l, std::size_t i, std::size_t end) {
  // The list's arrays stay where they are during the pass (what is added meanwhile waits
  // beside them), so their places are read once, not again after every call.
  Component* const* items = l.items_.data();
  const uint8_t* ready = l.ready_.data();
  // The component is read before the one ahead is fetched: the compiler then keeps one
  // index for both, two instructions a tick fewer.
  const auto tick = [&](std::size_t at, Component* c) {
    Tick(c);
    if constexpr (MayDrop) {
      if (c->no_update_) [[unlikely]]
        l.drop(at);
      // The component is looked at after its tick, and it takes a register the places
      // would keep: they are read again instead of going through the stack.
      items = l.items_.data();
      ready = l.ready_.data();
    }
  };
  // Each component lives in a block of its own, so those ahead are fetched early; short of
  // the last kAhead, without asking whether there is one.
  constexpr std::size_t kAhead = 8;
  for (const std::size_t far = end > kAhead ? end - kAhead : 0; i < far;) {
    if (!ready[i]) {
      i = l.past_idle(i, end);
      continue;
    }
    Component* const c = items[i];
    __builtin_prefetch(items[i + kAhead]);
    tick(i++, c);
  }
  while (i < end) {
    if (!ready[i]) {
      i = l.past_idle(i, end);
      continue;
    }
    tick(i, items[i]);
    ++i;
  }
}

template <class R>
R tick_record_of(bool (*)(const R&));

// A run of a type with tick records: each ready updater's record is read, and the
// component only where the record says its tick has work.
template <class T>
void run_recorded(UpdateList& l, std::size_t i, std::size_t end) {
  // A subclass would inherit a test that knows nothing of its own update.
  static_assert(std::is_final_v<T> && !may_be_base_update(&T::update));
  using Record = decltype(tick_record_of(&T::tick_has_work));
  Component* const* items = l.items_.data();
  const uint8_t* ready = l.ready_.data();
  const void* const* records = l.records_.data();
  while (i < end) {
    if (!ready[i]) {
      i = l.past_idle(i, end);
      continue;
    }
    if (T::tick_has_work(*static_cast<const Record*>(records[i]))) T::eng_tick(items[i]);
    ++i;
  }
}

// The loop for a run of type T.
template <class T>
constexpr UpdateRunner runner_of() {
  if constexpr (requires { &T::tick_has_work; })
    return &run_recorded<T>;
  else
    return &run_updates<&T::eng_tick, may_be_base_update(&T::update)>;
}
}  // namespace detail

template <class T>
bool register_component(const char* name) {
  return register_component_factory(
      name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
}

}  // namespace eng

// Boilerplate every concrete component class carries.
#define ENG_COMPONENT(Type)                                               \
 public:                                                                  \
  static constexpr const char* kTypeName = #Type;                         \
  const char* type_name() const override { return #Type; }                \
  void visit_fields(::eng::FieldVisitor& v) override { this->fields(v); } \
  std::unique_ptr<::eng::Component> make_blank() const override { return std::make_unique<Type>(); } \
  uint8_t overridden_contact_hooks() const override {                     \
    return ::eng::detail::contact_hooks_of(&Type::on_trigger_enter, &Type::on_trigger_stay, \
                                           &Type::on_trigger_exit, &Type::stay_tags, \
                                           &Type::quiet_stays);                   \
  }                                                                       \
  static void eng_tick(::eng::Component* c) { static_cast<Type*>(c)->Type::update(); } \
  bool may_tick() const override {                                        \
    return typeid(*this) != typeid(Type) ||                               \
           !::eng::detail::may_be_base_update(&Type::update);             \
  }                                                                       \
  ::eng::UpdateRunner update_runner() const override {                    \
    /* A subclass without this macro may tick differently: it takes the virtual call. */ \
    return typeid(*this) == typeid(Type) ? ::eng::detail::runner_of<Type>() : nullptr; \
  }

// Lets scene data name the type. Put it in the type's .cpp file.
#define ENG_REGISTER_COMPONENT(Type) \
  static const bool eng_registered_##Type = ::eng::register_component<Type>(#Type)
