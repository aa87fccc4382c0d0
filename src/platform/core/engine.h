// The engine: owns every scene object, runs the frame, the routines, deferred
// destruction and scene loads. One engine is current at a time; components reach it
// through Component::engine() or Engine::current().
//
// One frame (Engine::step), the only place this order is written:
//   0. time advances (frame time x time scale)
//   1. input                      (systems: on_input)
//   2. start of every component that became ready since the last frame
//   3. update of every enabled component on an active object, in creation order
//   4. routines whose wait has run out, in the order they were started
//   5. contacts, only when the frame's scaled time is above zero (systems: on_contacts)
//   6. deferred work: due delayed destroys, then a requested scene load
//      (systems: on_late after it, e.g. sound playback advancing)
//   7. draw (systems: on_draw; skipped headless unless a screenshot is due)
//   8. memory of destroyed objects and finished routines is freed
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/update_list.h"

namespace eng {

class Engine;

namespace detail {
std::size_t next_system_slot();
// Each system type's place in every engine's table of systems, given on its first use:
// the frame's many lookups (sounds asking for the mixer, controls for the screen) index
// a vector instead of searching a map.
template <class S>
std::size_t system_slot() {
  static const std::size_t slot = next_system_slot();
  return slot;
}
}  // namespace detail

// A per-engine service with hooks into the frame (physics, input, audio, drawing).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void on_input(Engine&) {}
  virtual void on_contacts(Engine&) {}
  virtual void on_late(Engine&) {}
  virtual void on_draw(Engine&) {}
  // Before the objects of the old scene are destroyed by a scene load.
  virtual void on_scene_unload(Engine&) {}
};

struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown out of Engine::step when a routine lets an exception escape.
struct RoutineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Engine {
 public:
  struct Config {
    std::filesystem::path content_dir = ".";  // holds scenes/ and assets/
    std::filesystem::path data_dir;           // the persistent data folder; empty: none
    uint64_t seed = 1;
  };

  Engine();
  explicit Engine(Config cfg);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool has_current() { return current_ != nullptr; }

  const Config& config() const { return cfg_; }
  const std::filesystem::path& content_dir() const { return cfg_.content_dir; }
  const std::filesystem::path& data_dir() const { return cfg_.data_dir; }

  // ---- time
  double time() const { return time_; }                // game seconds since start
  double unscaled_time() const { return real_time_; }  // run seconds since start
  float delta_time() const { return dt_; }             // this frame, scaled
  float unscaled_delta_time() const { return unscaled_dt_; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  int64_t frame() const { return frame_; }

  // ---- random whole numbers in [a, b); b <= a gives a
  int random_range(int a, int b);
  void seed(uint64_t s);

  // ---- objects
  // A new object at the top of the scene (or under parent), active, with no components.
  GameObject* create_object(std::string name = "GameObject", GameObject* parent = nullptr);
  // A copy of the template tree: every field of every component copied, references
  // into the template tree pointed at the copies, others kept.
  GameObject* instantiate(GameObject* tmpl, GameObject* parent = nullptr);
  GameObject* instantiate(GameObject* tmpl, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  // Destroys an object (with its children and components) or a single component at
  // once: references test empty immediately. With a delay, at step 6 of the first
  // frame at least `delay` game seconds later.
  void destroy(Object* o, float delay = 0);
  void destroy(GameObject* o, float delay = 0) { destroy(static_cast<Object*>(o), delay); }
  void destroy(Component* c, float delay = 0) { destroy(static_cast<Object*>(c), delay); }
  // Keeps the object's root across scene loads.
  void dont_destroy_on_load(GameObject* o);

  const std::vector<GameObject*>& roots() const { return roots_; }
  // Every object alive now, templates included (a leak shows as a count that grows).
  size_t object_count() const;
  // "/A/B#1/C": absolute path from the roots; "#k" picks the k-th sibling of that name.
  GameObject* find(std::string_view path) const;
  static std::string path_of(const GameObject* o);
  // Every live component with exactly this type name, in creation order.
  std::vector<Component*> components_of_type(std::string_view type_name) const;
  template <class T>
  std::vector<T*> find_all() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && c->alive())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* find_first() const {
    for (Component* c : components_)
      if (c && c->alive() && c->game_object().active_in_hierarchy())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

  // ---- scenes
  // Loads at step 6 of this frame: objects not kept across loads are destroyed first.
  void load_scene(std::string name);
  // Loads at once (start-up, tests). Throws SceneError naming file, object and reason.
  void load_scene_now(const std::string& name);
  const std::string& scene_name() const { return scene_name_; }
  // The template of scenes/prefabs/NAME.json, loaded once and kept.
  GameObject* prefab(const std::string& name);
  // Builds scenes/<name>.json without running it; one line per fault.
  std::vector<std::string> validate_scene(const std::string& name);
  // Builds a scene from JSON text as if it were scenes/<name>.json (tests).
  void load_scene_json(const std::string& name, const Json& doc);

  // ---- systems
  template <class S>
  S& system() {
    if (S* s = find_system<S>()) [[likely]]
      return *s;
    return make_system<S>();
  }
  template <class S>
  S* find_system() const {
    const std::size_t slot = detail::system_slot<S>();
    return slot < system_slots_.size() ? static_cast<S*>(system_slots_[slot]) : nullptr;
  }

  // ---- the end
  // The end of the application: every enabled component is disabled while everything is
  // still alive, so what one keeps on disable (the settings file) is kept. The destructor
  // does it too; calling it first lets the caller see how the saves went.
  void end_application();
  // A write the player relies on failed (it has said why); the run then fails too.
  void note_failed_write() { ++failed_writes_; }
  int failed_writes() const { return failed_writes_; }

  // ---- the frame
  void step(float dt);
  // Draw in this frame's step 7 (a screenshot or a window frame).
  void request_draw() { draw_requested_ = true; }
  void set_draw_every_frame(bool on) { draw_every_frame_ = on; }

  // Objects whose world transform changed since the last call, among those watched. The
  // list is the engine's, good until the next call.
  const std::vector<GameObject*>& take_moved();
  // The same objects handed to f one by one, each unmarked just before (take_moved()
  // unmarks them all first): a caller that reads each object anyway then touches its
  // line once. f must not move watched objects.
  template <class F>
  void take_moved_each(F&& f) {
    taken_.clear();
    taken_.swap(moved_);
    for (GameObject* o : taken_) {
      o->queued_moved_ = false;
      if (!any_dead_ || o->alive()) f(o);
    }
  }
  // Counts the components made so far that override a contact hook: while it stands
  // still, no object has gained a listener.
  uint64_t contact_listeners_made() const { return contact_listeners_made_; }
  // Counts the components taken out so far (destroyed, or on a destroyed object) that
  // override a contact hook: while it stands still, none of their memory has been freed
  // since, so a list of listeners made meanwhile stays good to read.
  uint64_t contact_listeners_gone() const { return contact_listeners_gone_; }
  // Counts the tags written so far (GameObject::set_tag, a scene's or an assignment's
  // "tag"): while it stands still, every object's tag is what it was when last read.
  uint64_t tags_written() const { return tags_written_; }
  // Counts every change of a flag watched on `channel` (GameObject::watch_switches,
  // Component::watch_switches), the destruction of a watched object or component, and
  // every assignment from outside (apply_set, on every channel), which may also re-point
  // the references a watcher reads through. While it stands still, none of those flags
  // has changed. Watchers of unrelated flags keep to their own channel, so that the
  // changes one kind follows do not make the other look again.
  static constexpr int kWatchChannels = 2;
  uint64_t watched_changes(int channel = 0) const { return watched_changes_[channel]; }
  // `channels`: one bit for each channel the change counts on.
  void note_watched_change(uint8_t channels = 0xff) {
    for (int i = 0; i < kWatchChannels; ++i) watched_changes_[i] += channels >> i & 1;
  }

  // Counts every release of a scale an object held for a writer (see
  // GameObject::hold_local_scale); a writer that finds it unchanged need not write again.
  uint64_t released_scales() const { return released_scales_; }
  void note_released_scale() {
    ++released_scales_;
    if (!told_of_release_.empty()) [[unlikely]]
      tell_of_release();
  }
  // A writer that holds a scale may be told of the next release of any held scale instead
  // of reading the count above each frame: `*held` is cleared then, while `owner` lives.
  // Once for each hold, as every release empties the list.
  void clear_at_next_release(Component* owner, bool* held) {
    told_of_release_.push_back({owner, held});
  }

  // Routine bookkeeping (used by Component).
  void start_routine(Component* owner, std::string_view name, Routine r);
  void stop_routines(Component* owner, std::string_view name, bool all);
  bool routine_running(const Component* owner, std::string_view name) const;
  size_t routine_count() const;
  // Every live routine in run order: its owner, name and when it wakes (the state hash
  // reads them; a routine that waits a frame wakes at a frame, one that waits seconds at
  // a game time).
  struct RoutineView {
    const Component* owner;
    std::string_view name;
    double wake_time;
    int64_t wake_frame;
  };
  std::vector<RoutineView> live_routines() const;
  // The random generator's state as text: two engines that print the same draw the same.
  std::string random_state() const;

  // Names of the component types' fields in a scene's loader live here (scene.cpp).
  friend class SceneBuilder;
  friend class GameObject;
  friend class Component;

 private:
  // A routine waiting: `seq` is its place in start order, `wake_time` is -inf for a frame.
  struct Waiting {
    double wake_time;
    int64_t wake_frame;
    uint64_t seq;
    RoutineRec* rec;
    void* frame;  // the coroutine's, fetched ahead of its resume
    // Written field by field in place: a copy of a record just written stalls the load.
    void set_from(RoutineRec* r);
  };

  void register_object(GameObject* o);
  void register_component(Component* c);
  void enter_hierarchy(GameObject* o);  // o became active in the hierarchy
  void leave_hierarchy(GameObject* o);  // o stopped being active in the hierarchy
  void refresh_active(GameObject* o);
  void enable_component(Component* c);
  void set_update_ready(Component* c, bool ready);
  void disable_component(Component* c);
  void destroy_object(GameObject* o);
  void destroy_component(Component* c);
  void kill_component(Component* c);
  void queue_start(Component* c);
  void run_starts();
  void run_updates();
  void run_routines();
  void run_deferred();
  void free_dead();
  // Runs a routine's next step; says what it waits on now (None: finished or stopped).
  WaitKind resume(RoutineRec* rec);
  // A step let an exception escape: throws RoutineError naming the routine.
  [[noreturn, gnu::cold, gnu::noinline]] void fail(RoutineRec* rec);
  void wait_again(RoutineRec* rec);  // into the list of what it waits on now
  void wait_again(const Waiting& w);
  void note_frame_wait(uint64_t seq);  // before a frame wait of that routine is added
  void bring_near(double now);
  void tell_of_release();
  void take_due_routines();
  void unload_scene();
  void note_moved(GameObject* o);
  template <class S>
  [[gnu::noinline]] S& make_system() {
    auto s = std::make_unique<S>(*this);
    S* p = s.get();
    // Its constructor may have made other systems: the table grows after it.
    const std::size_t slot = detail::system_slot<S>();
    if (system_slots_.size() <= slot) system_slots_.resize(slot + 1, nullptr);
    system_slots_[slot] = p;
    systems_.push_back(std::move(s));
    return *p;
  }
  void attach_root(GameObject* o);
  void detach(GameObject* o);

  static Engine* current_;
  Config cfg_;
  Engine* previous_ = nullptr;

  double time_ = 0, real_time_ = 0;
  float dt_ = 0, unscaled_dt_ = 0, time_scale_ = 1;
  int64_t frame_ = 0;
  int failed_writes_ = 0;
  std::mt19937_64 rng_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // every object, owner of all
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // creation order; null once dead and compacted
  UpdateList updates_;                  // those with a frame tick, and whether each ticks
  std::vector<Component*> start_queue_;
  std::vector<std::unique_ptr<Component>> dead_components_;
  bool any_dead_ = false;

  std::vector<RoutineRec*> routines_;  // start order, which the state hash reads
  // Every routine name started so far, once: a record points at its name, which keeps it
  // to one cache line.
  std::set<std::string, std::less<>> routine_names_;
  // Step 4 resumes only the due ones: those waiting a frame and those waiting seconds (in
  // the order they began to wait) are taken out, put in start order, and resumed from
  // due_. The timed ones are looked through only once the earliest wake may have come.
  std::vector<Waiting> frame_waits_;
  std::vector<Waiting> timed_waits_;
  double next_timed_wake_ = std::numeric_limits<double>::infinity();  // at most the earliest
  // Timed waits that end at or past later_from_ wait apart, unread until the game time
  // reaches it; then those ending within kSoon of it join the others (bring_near).
  std::vector<Waiting> later_waits_;
  double later_from_ = 0;
  double next_later_wake_ = std::numeric_limits<double>::infinity();  // at most the earliest
  static constexpr double kSoon = 1.0;
  std::vector<Waiting> due_;
  // While set, the frame waits are known to be in start order (see note_frame_wait).
  bool frame_waits_in_order_ = true;
  uint64_t routines_started_ = 0;
  bool routines_dirty_ = false;
  bool in_routine_pass_ = false;

  struct Delayed {
    RefBase target;
    double due;
  };
  std::vector<Delayed> delayed_;
  std::optional<std::string> pending_scene_;
  std::string scene_name_;
  std::map<std::string, GameObject*> prefabs_;
  std::vector<GameObject*> moved_;
  std::vector<GameObject*> taken_;  // what take_moved handed out last; trades places with moved_
  uint64_t contact_listeners_made_ = 0;
  uint64_t contact_listeners_gone_ = 0;
  uint64_t tags_written_ = 0;
  uint64_t watched_changes_[kWatchChannels] = {};
  uint64_t released_scales_ = 0;
  struct ToldOfRelease {
    Component* owner;
    bool* held;
  };
  std::vector<ToldOfRelease> told_of_release_;  // see clear_at_next_release

  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> system_slots_;  // by detail::system_slot<S>(), null where none
  bool draw_requested_ = false, draw_every_frame_ = false;
};

// Short forms for game code.
namespace Time {
inline float deltaTime() { return Engine::current().delta_time(); }
inline double time() { return Engine::current().time(); }
inline float timeScale() { return Engine::current().time_scale(); }
inline void setTimeScale(float s) { Engine::current().set_time_scale(s); }
}  // namespace Time

namespace Random {
inline int Range(int a, int b) { return Engine::current().random_range(a, b); }
}  // namespace Random

}  // namespace eng
