#include "platform/core/engine.h"

#include "platform/core/scene.h"
#include "platform/memory/slab.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace eng {

// One cache line (the block store puts blocks of 64 bytes on one): step 4 reads and writes
// it for every routine it resumes.
struct RoutineRec {
  Routine::Handle h;
  // When it wakes, as the state hash reads it: a frame wait at a frame (wake_time -inf),
  // a wait of seconds at a game time.
  double wake_time = std::numeric_limits<double>::infinity();
  int64_t wake_frame = std::numeric_limits<int64_t>::max();
  uint64_t seq;  // start order, for ever
  Component* owner;
  RoutineRec* next_of_owner;  // the owner's other routines, older ones
  const std::string* name;    // the engine's one copy of it
  bool stopped = false;
  bool done = false;
  static void* operator new(std::size_t size) { return detail::slab_alloc(size); }
  static void operator delete(void* p, std::size_t size) noexcept { detail::slab_free(p, size); }
};
static_assert(sizeof(RoutineRec) <= 64);

Engine* Engine::current_ = nullptr;

std::size_t detail::next_system_slot() {
  static std::size_t next = 0;
  return next++;
}

namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
// Game time is a sum of float frame times; a wait that should end on a frame must not
// slip to the next one by a rounding error.
constexpr double kTimeSlack = 1e-7;
}  // namespace

// ---------------------------------------------------------------- Object

Object::~Object() {
  if (!dead_) mark_dead();
}

detail::LifeBlock* Object::life_block() {
  if (dead_) return nullptr;
  if (!life_) life_ = new detail::LifeBlock{this, 1};
  return life_;
}

void Object::mark_dead() {
  dead_ = true;
  if (life_) {
    life_->obj = nullptr;
    if (--life_->refs == 0) delete life_;
    life_ = nullptr;
  }
}

// ---------------------------------------------------------------- Engine

Engine::Engine() : Engine(Config{}) {}

Engine::Engine(Config cfg) : cfg_(std::move(cfg)), rng_(cfg_.seed) {
  previous_ = current_;
  current_ = this;
}

void Engine::end_application() {
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c && c->alive()) disable_component(c);
}

Engine::~Engine() {
  end_application();
  // Routine frames first: their locals may hold references into objects.
  for (RoutineRec* rec : routines_) {
    if (rec->h) rec->h.destroy();
    delete rec;
  }
  routines_.clear();
  for (auto& c : components_)
    if (c) c->routines_ = nullptr;
  systems_.clear();
  system_slots_.clear();
  for (auto& o : objects_) {
    for (auto& c : o->components_)
      if (c->alive()) c->mark_dead();
    if (o->alive()) o->mark_dead();
  }
  dead_components_.clear();
  objects_.clear();
  current_ = previous_;
}

Engine& Engine::current() {
  if (!current_) throw std::logic_error("no engine is running");
  return *current_;
}

int Engine::random_range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Rejection keeps every value equally likely and the sequence the same on every
  // standard library, which std::uniform_int_distribution does not promise.
  uint64_t limit =
      std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
  uint64_t r;
  do r = rng_();
  while (r >= limit);
  return static_cast<int>(a + static_cast<int64_t>(r % span));
}

void Engine::seed(uint64_t s) { rng_.seed(s); }

// ---------------------------------------------------------------- objects

void Engine::register_object(GameObject* o) { objects_.emplace_back(o); }

void Engine::register_component(Component* c) {
  c->engine_ = this;
  c->hooks_ = c->overridden_contact_hooks();
  if (c->hooks_ && c->go_) {
    c->go_->contact_hooks_ |= c->hooks_;
    ++contact_listeners_made_;
  }
  components_.push_back(c);
  if (c->may_tick()) c->update_slot_ = updates_.add(c, c->update_runner(), c->tick_record());
}

void Engine::set_update_ready(Component* c, bool ready) {
  updates_.set_ready(c->update_slot_, ready && !c->updates_paused_);
}

GameObject* Engine::create_object(std::string name, GameObject* parent) {
  auto* o = new GameObject(*this, std::move(name));
  register_object(o);
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    o->in_scene_ = parent->in_scene_;
    o->template_ = parent->template_;
  } else {
    roots_.push_back(o);
    o->in_scene_ = true;
  }
  refresh_active(o);
  return o;
}

void Engine::attach_root(GameObject* o) {
  o->parent_ = nullptr;
  roots_.push_back(o);
}

void Engine::detach(GameObject* o) {
  if (o->parent_) {
    auto& ch = o->parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), o), ch.end());
    o->parent_ = nullptr;
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
  }
}

void Engine::dont_destroy_on_load(GameObject* o) {
  if (!o || !o->alive()) return;
  o->root()->persistent_ = true;
}

void Engine::refresh_active(GameObject* o) {
  bool now = o->alive() && o->in_scene_ && !o->template_ && o->active_self_ &&
             (!o->parent_ || o->parent_->active_h_);
  if (now == o->active_h_) return;
  o->active_h_ = now;
  if (now)
    enter_hierarchy(o);
  else
    leave_hierarchy(o);
}

void Engine::enter_hierarchy(GameObject* o) {
  // Components may deactivate or destroy their own object in any call; stop as soon as
  // the object is no longer active, the nested call has done the rest.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->alive()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
      if (!o->alive() || !o->active_h_) return;
    }
    if (c->alive() && c->enabled_) enable_component(c);
    if (!o->alive() || !o->active_h_) return;
  }
  for (size_t i = 0; i < o->children_.size(); ++i) {
    refresh_active(o->children_[i]);
    if (!o->alive() || !o->active_h_) return;
  }
}

void Engine::leave_hierarchy(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->alive()) continue;
    disable_component(c);
    stop_routines(c, {}, true);
    if (!o->alive() || o->active_h_) return;
  }
  for (size_t i = 0; i < o->children_.size(); ++i) {
    refresh_active(o->children_[i]);
    if (!o->alive() || o->active_h_) return;
  }
}

void Engine::enable_component(Component* c) {
  if (c->enable_called_) return;
  c->enable_called_ = true;
  if (c->started_) set_update_ready(c, true);
  c->on_enable();
  if (c->alive() && c->enable_called_ && !c->started_) queue_start(c);
}

void Engine::disable_component(Component* c) {
  if (!c->enable_called_) return;
  c->enable_called_ = false;
  set_update_ready(c, false);
  c->on_disable();
}

// A hook run while it was being destroyed may have enabled it again: it never ticks.
void Engine::kill_component(Component* c) {
  set_update_ready(c, false);
  if (c->hooks_) ++contact_listeners_gone_;
  if (c->watch_switches_) note_watched_change(c->watch_switches_);
  c->mark_dead();
}

void Engine::queue_start(Component* c) {
  if (c->queued_start_) return;
  c->queued_start_ = true;
  start_queue_.push_back(c);
}

void Engine::destroy(Object* o, float delay) {
  if (!o || !o->alive()) return;
  if (delay > 0) {
    delayed_.push_back({RefBase(o), time_ + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(o))
    destroy_object(go);
  else if (auto* c = dynamic_cast<Component*>(o))
    destroy_component(c);
}

namespace {
void collect_subtree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (GameObject* ch : o->children()) collect_subtree(ch, out);
}
}  // namespace

void Engine::destroy_object(GameObject* o) {
  if (!o->alive()) return;
  std::vector<GameObject*> tree;
  collect_subtree(o, tree);
  // Disable what was enabled, then tell each awoken component, then cut the references.
  for (GameObject* x : tree) {
    if (!x->alive()) continue;
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      if (!c->alive()) continue;
      disable_component(c);
      stop_routines(c, {}, true);
    }
    x->active_h_ = false;
  }
  for (GameObject* x : tree) {
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      if (!c->alive() || c->destroyed_) continue;
      c->destroyed_ = true;
      if (c->awoken_) c->on_destroy();
      stop_routines(c, {}, true);
    }
  }
  for (GameObject* x : tree) {
    for (auto& c : x->components_)
      if (c->alive()) kill_component(c.get());
    if (!x->alive()) continue;
    if (x->watch_switches_) note_watched_change(x->watch_switches_);
    x->mark_dead();
  }
  detach(o);
  any_dead_ = true;
}

void Engine::destroy_component(Component* c) {
  if (!c->alive() || c->destroyed_) return;
  disable_component(c);
  stop_routines(c, {}, true);
  c->destroyed_ = true;
  if (c->awoken_) c->on_destroy();
  stop_routines(c, {}, true);
  kill_component(c);
  any_dead_ = true;
}

GameObject* Engine::find(std::string_view path) const { return find_in(roots_, path); }

std::string Engine::path_of(const GameObject* o) {
  if (!o) return {};
  std::vector<const GameObject*> chain;
  for (const GameObject* x = o; x; x = x->parent_) chain.push_back(x);
  std::string p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    p.push_back('/');
    p.append((*it)->name_);
    if (int k = (*it)->same_name_index(); k > 0) {
      p.push_back('#');
      p.append(std::to_string(k));
    }
  }
  return p;
}

std::vector<Component*> Engine::components_of_type(std::string_view type_name) const {
  std::vector<Component*> out;
  for (Component* c : components_)
    if (c && c->alive() && !c->game_object().template_ && type_name == c->type_name())
      out.push_back(c);
  return out;
}

void Engine::note_moved(GameObject* o) {
  if (o->queued_moved_) return;
  o->queued_moved_ = true;
  moved_.push_back(o);
}

const std::vector<GameObject*>& Engine::take_moved() {
  // The two lists trade places, so neither grows again every frame.
  taken_.clear();
  taken_.swap(moved_);
  // Dead objects leave the list at the sweep; until one dies again every one is alive,
  // and their first lines (the life flag) need not be read.
  if (!any_dead_) {
    for (GameObject* o : taken_) o->queued_moved_ = false;
    return taken_;
  }
  size_t kept = 0;
  for (GameObject* o : taken_) {
    o->queued_moved_ = false;
    if (o->alive()) taken_[kept++] = o;
  }
  taken_.resize(kept);
  return taken_;
}

void Engine::tell_of_release() {
  for (const ToldOfRelease& t : told_of_release_)
    if (t.owner->alive()) *t.held = false;
  told_of_release_.clear();
}

// ---------------------------------------------------------------- routines

void Engine::start_routine(Component* owner, std::string_view name, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return;
  if (!owner->alive() || !owner->game_object().active_in_hierarchy()) {
    h.destroy();
    return;
  }
  auto* rec = new RoutineRec;
  rec->h = h;
  rec->seq = routines_started_++;
  rec->owner = owner;
  rec->next_of_owner = owner->routines_;
  auto named = routine_names_.find(name);
  if (named == routine_names_.end()) named = routine_names_.emplace(name).first;
  rec->name = &*named;
  owner->routines_ = rec;
  routines_.push_back(rec);
  if (resume(rec) != WaitKind::None) wait_again(rec);
}

// Apart from resume, which runs a thousand times a frame: the message needs many registers.
void Engine::fail(RoutineRec* rec) {
  auto& p = rec->h.promise();
  rec->done = true;
  routines_dirty_ = true;
  std::exception_ptr err = p.error;
  p.error = nullptr;
  std::string what = "routine \"" + *rec->name + "\" of " + rec->owner->type_name() + " on " +
                     path_of(rec->owner->game_object_ptr()) + " failed: ";
  try {
    std::rethrow_exception(err);
  } catch (const std::exception& e) {
    what += e.what();
  } catch (...) {
    what += "unknown exception";
  }
  throw RoutineError(what);
}

WaitKind Engine::resume(RoutineRec* rec) {
  if (rec->stopped || rec->done) return WaitKind::None;
  auto& p = rec->h.promise();
  p.wait = WaitKind::None;
  rec->h.resume();
  // The step may have started routines (routines_ grew) or stopped this one.
  if (p.error) [[unlikely]]
    fail(rec);
  if (rec->h.done()) {
    rec->done = true;
    routines_dirty_ = true;
    return WaitKind::None;
  }
  rec->wake_frame = frame_ + 1;
  rec->wake_time = p.wait == WaitKind::Seconds ? time_ + p.wait_seconds : -kNever;
  return p.wait == WaitKind::Seconds ? WaitKind::Seconds : WaitKind::Frame;
}

void Engine::Waiting::set_from(RoutineRec* r) {
  wake_time = r->wake_time;
  wake_frame = r->wake_frame;
  seq = r->seq;
  rec = r;
  frame = r->h.address();
}

void Engine::wait_again(RoutineRec* rec) {
  if (rec->wake_time == -kNever) {
    note_frame_wait(rec->seq);
    frame_waits_.emplace_back().set_from(rec);
    return;
  }
  const bool later = rec->wake_time >= later_from_;
  (later ? later_waits_ : timed_waits_).emplace_back().set_from(rec);
  double& next = later ? next_later_wake_ : next_timed_wake_;
  next = std::min(next, rec->wake_time);
}

void Engine::wait_again(const Waiting& w) {
  if (w.wake_time == -kNever) {
    note_frame_wait(w.seq);
    frame_waits_.push_back(w);
    return;
  }
  const bool later = w.wake_time >= later_from_;
  (later ? later_waits_ : timed_waits_).push_back(w);
  double& next = later ? next_later_wake_ : next_timed_wake_;
  next = std::min(next, w.wake_time);
}

// Only waits ending at or past later_from_ are apart, and none of them is due before the
// game time reaches it. Then those ending within kSoon join the others, in the order they
// began to wait (the due ones are put in start order anyway), and the bound moves on.
void Engine::bring_near(double now) {
  const double until = now + kSoon;
  if (next_later_wake_ < until) {
    double next = kNever;
    size_t kept = 0;
    for (const Waiting& w : later_waits_) {
      if (w.wake_time < until) {
        timed_waits_.push_back(w);
        next_timed_wake_ = std::min(next_timed_wake_, w.wake_time);
      } else {
        later_waits_[kept++] = w;
        next = std::min(next, w.wake_time);
      }
    }
    later_waits_.resize(kept);
    next_later_wake_ = next;
  }
  later_from_ = until;
}

// Usually a new frame wait is of the routine started last. One started inside another's
// first step waits before it, and one that a failed pass puts back comes after younger ones.
void Engine::note_frame_wait(uint64_t seq) {
  if (!frame_waits_.empty() && frame_waits_.back().seq > seq) frame_waits_in_order_ = false;
}

void Engine::stop_routines(Component* owner, std::string_view name, bool all) {
  for (RoutineRec* rec = owner->routines_; rec; rec = rec->next_of_owner) {
    if (rec->stopped || rec->done) continue;
    if (all || *rec->name == name) {
      rec->stopped = true;
      routines_dirty_ = true;
    }
  }
}

bool Engine::routine_running(const Component* owner, std::string_view name) const {
  for (const RoutineRec* rec = owner->routines_; rec; rec = rec->next_of_owner)
    if (!rec->stopped && !rec->done && *rec->name == name) return true;
  return false;
}

size_t Engine::object_count() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (o && o->alive()) ++n;
  return n;
}

std::vector<Engine::RoutineView> Engine::live_routines() const {
  std::vector<RoutineView> out;
  for (const RoutineRec* rec : routines_)
    if (!rec->stopped && !rec->done)
      out.push_back({rec->owner, *rec->name, rec->wake_time, rec->wake_frame});
  return out;
}

std::string Engine::random_state() const {
  std::ostringstream s;
  s << rng_;
  return s.str();
}

size_t Engine::routine_count() const {
  size_t n = 0;
  for (const RoutineRec* rec : routines_)
    if (!rec->stopped && !rec->done) ++n;
  return n;
}

// Due: the wait began in an earlier frame and its time has come. A routine started in
// this frame's updates waits like one resumed last frame, but only from the next frame on.
void Engine::take_due_routines() {
  due_.clear();
  // A closure, not a function pointer, so the checks and sorts inline the comparison.
  const auto started_earlier = [](const Waiting& a, const Waiting& b) { return a.seq < b.seq; };
  if (frame_waits_in_order_) {
    // Those that began to wait in this frame were started in it, after every due one, so
    // they are the last ones: usually there are none, and the lists trade places instead
    // of copying.
    size_t due = frame_waits_.size();
    while (due > 0 && frame_waits_[due - 1].wake_frame > frame_) --due;
    if (due == frame_waits_.size()) {
      due_.swap(frame_waits_);
    } else {
      const auto cut = frame_waits_.begin() + static_cast<std::ptrdiff_t>(due);
      due_.assign(frame_waits_.begin(), cut);
      frame_waits_.erase(frame_waits_.begin(), cut);
    }
    assert(std::is_sorted(due_.begin(), due_.end(), started_earlier));
    assert(std::all_of(due_.begin(), due_.end(),
                       [this](const Waiting& w) { return w.wake_frame <= frame_; }));
  } else {
    size_t kept = 0;
    for (const Waiting& w : frame_waits_)
      if (w.wake_frame <= frame_)
        due_.push_back(w);
      else
        frame_waits_[kept++] = w;
    frame_waits_.resize(kept);
    frame_waits_in_order_ = std::is_sorted(frame_waits_.begin(), frame_waits_.end(), started_earlier);
    if (!std::is_sorted(due_.begin(), due_.end(), started_earlier))
      std::sort(due_.begin(), due_.end(), started_earlier);
  }
  const size_t frames_due = due_.size();
  const double now = time_ + kTimeSlack;
  if (now >= later_from_) bring_near(now);
  // The timed waits are looked through only on frames where the earliest may be due.
  if (next_timed_wake_ <= now) {
    double next = kNever;
    size_t kept = 0;
    for (const Waiting& w : timed_waits_) {
      if (w.wake_time <= now && w.wake_frame <= frame_) {
        due_.push_back(w);
      } else {
        timed_waits_[kept++] = w;
        next = std::min(next, w.wake_time);
      }
    }
    timed_waits_.resize(kept);
    next_timed_wake_ = next;
  }
  // The timed part is mostly in start order already: the waits of routines resumed
  // together begin in start order; a routine started in the frame ticks or inside
  // another's step comes later.
  auto mid = due_.begin() + static_cast<std::ptrdiff_t>(frames_due);
  if (!std::is_sorted(mid, due_.end(), started_earlier))
    std::sort(mid, due_.end(), started_earlier);
  std::inplace_merge(due_.begin(), mid, due_.end(), started_earlier);
}

void Engine::run_routines() {
  take_due_routines();
  // Nothing is freed while due_ is walked, and nothing but this loop touches it; a routine
  // resumed now waits in the lists again. One that waits a frame again keeps its place:
  // due_[0, kept) are those, in start order, and become the frame waits, before any that
  // began to wait meanwhile.
  in_routine_pass_ = true;
  Waiting* const due = due_.data();
  const size_t n = due_.size();
  size_t i = 0, kept = 0;
  const auto step = [this, due, &kept](size_t at) {
    RoutineRec* rec = due[at].rec;
    switch (resume(rec)) {
      case WaitKind::Frame:
        // The record, its place in start order and its frame are the same as before.
        if (kept != at) due[kept] = due[at];
        due[kept].wake_time = -kNever;
        due[kept++].wake_frame = rec->wake_frame;
        break;
      case WaitKind::Seconds:
        wait_again(rec);
        break;
      case WaitKind::None:
        break;
    }
  };
  try {
    // Each record and coroutine frame is a heap block of its own: fetch those ahead early,
    // short of the last kAhead without asking whether there is one.
    constexpr size_t kAhead = 8;
    for (const size_t far = n > kAhead ? n - kAhead : 0; i < far; ++i) {
      __builtin_prefetch(due[i + kAhead].rec);
      __builtin_prefetch(due[i + kAhead].frame);
      step(i);
    }
    for (; i < n; ++i) step(i);
  } catch (...) {
    in_routine_pass_ = false;
    // Those not reached in the failed frame are still due in the next.
    for (size_t j = 0; j < kept; ++j) wait_again(due_[j]);
    for (size_t j = i + 1; j < due_.size(); ++j) wait_again(due_[j]);
    due_.clear();
    throw;
  }
  in_routine_pass_ = false;
  due_.resize(kept);
  // Those that began to wait a frame during the pass (or in this frame's updates) were
  // started after every one kept.
  const bool in_order = frame_waits_in_order_ && (kept == 0 || frame_waits_.empty() ||
                                                  due_[kept - 1].seq < frame_waits_.front().seq);
  if (!frame_waits_.empty()) due_.insert(due_.end(), frame_waits_.begin(), frame_waits_.end());
  frame_waits_.swap(due_);
  frame_waits_in_order_ = in_order;
  due_.clear();
}

// ---------------------------------------------------------------- the frame

void Engine::run_starts() {
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i];
    c->queued_start_ = false;
    if (!c->alive() || c->started_ || !c->enable_called_) continue;
    c->started_ = true;
    set_update_ready(c, true);
    c->start();
  }
  start_queue_.clear();
}

// Components created during this pass wait for their start in the next frame. The ready
// byte of each is set exactly while it is started, enabled on an active object and alive,
// and every change to those (also by an update earlier in this pass) writes it.
void Engine::run_updates() { updates_.run(); }

void Engine::run_deferred() {
  if (!delayed_.empty()) {
    std::vector<Delayed> due;
    for (size_t i = 0; i < delayed_.size();) {
      if (!delayed_[i].target) {
        delayed_.erase(delayed_.begin() + i);
      } else if (delayed_[i].due <= time_ + kTimeSlack) {
        due.push_back(std::move(delayed_[i]));
        delayed_.erase(delayed_.begin() + i);
      } else {
        ++i;
      }
    }
    for (auto& d : due) destroy(d.target.object());
  }
  if (pending_scene_) {
    std::string name = std::move(*pending_scene_);
    pending_scene_.reset();
    load_scene_now(name);
  }
}

void Engine::free_dead() {
  if (routines_dirty_ && !in_routine_pass_) {
    routines_dirty_ = false;
    auto gone = [](const Waiting& w) { return w.rec->stopped || w.rec->done; };
    frame_waits_.erase(std::remove_if(frame_waits_.begin(), frame_waits_.end(), gone),
                       frame_waits_.end());
    // next_timed_wake_ stays a bound from below: dropping waits only moves the earliest on.
    timed_waits_.erase(std::remove_if(timed_waits_.begin(), timed_waits_.end(), gone),
                       timed_waits_.end());
    later_waits_.erase(std::remove_if(later_waits_.begin(), later_waits_.end(), gone),
                       later_waits_.end());
    size_t w = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
      RoutineRec* rec = routines_[i];
      if (rec->stopped || rec->done) {
        rec->h.destroy();
        RoutineRec** link = &rec->owner->routines_;
        while (*link != rec) link = &(*link)->next_of_owner;
        *link = rec->next_of_owner;
        delete rec;
        continue;
      }
      routines_[w++] = routines_[i];
    }
    routines_.resize(w);
  }
  auto dead_c = [](Component* c) { return !c || !c->alive(); };
  // Components without a frame tick leave the list after their first frame.
  if (updates_.dirty() || any_dead_) updates_.compact();
  if (!any_dead_) return;
  any_dead_ = false;
  components_.erase(std::remove_if(components_.begin(), components_.end(), dead_c),
                    components_.end());
  start_queue_.erase(std::remove_if(start_queue_.begin(), start_queue_.end(), dead_c),
                     start_queue_.end());
  moved_.erase(
      std::remove_if(moved_.begin(), moved_.end(), [](GameObject* o) { return !o->alive(); }),
      moved_.end());
  told_of_release_.erase(
      std::remove_if(told_of_release_.begin(), told_of_release_.end(),
                     [](const ToldOfRelease& t) { return !t.owner->alive(); }),
      told_of_release_.end());
  // Single components destroyed on live objects leave their object's list here.
  for (auto& o : objects_) {
    if (!o->alive()) continue;
    auto& cs = o->components_;
    for (size_t i = 0; i < cs.size();) {
      if (!cs[i]->alive()) {
        dead_components_.push_back(std::move(cs[i]));
        cs.erase(cs.begin() + i);
      } else {
        ++i;
      }
    }
  }
  dead_components_.clear();
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<GameObject>& o) { return !o->alive(); }),
                 objects_.end());
}

void Engine::step(float dt) {
  ++frame_;
  unscaled_dt_ = dt;
  dt_ = dt * time_scale_;
  real_time_ += dt;
  time_ += dt_;

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->on_input(*this);  // 1
  run_starts();                                                               // 2
  run_updates();                                                              // 3
  run_routines();                                                             // 4
  if (dt_ > 0)                                                                // 5
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->on_contacts(*this);
  run_deferred();  // 6
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->on_late(*this);
  if (draw_requested_ || draw_every_frame_) {  // 7
    draw_requested_ = false;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->on_draw(*this);
  }
  free_dead();  // 8
}

void Engine::load_scene(std::string name) { pending_scene_ = std::move(name); }

void Engine::unload_scene() {
  for (auto& s : systems_) s->on_scene_unload(*this);
  std::vector<GameObject*> old;
  for (GameObject* r : roots_)
    if (!r->persistent_) old.push_back(r);
  for (GameObject* r : old) destroy_object(r);
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

void* detail::LifeBlock::operator new(std::size_t size) { return slab_alloc(size); }
void detail::LifeBlock::operator delete(void* p, std::size_t size) noexcept {
  slab_free(p, size);
}
void* GameObject::operator new(std::size_t size) { return detail::slab_alloc(size); }
void GameObject::operator delete(void* p, std::size_t size) noexcept {
  detail::slab_free(p, size);
}
void* Component::operator new(std::size_t size) { return detail::slab_alloc(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { detail::slab_free(p, size); }

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (watch_switches_ && engine_) engine_->note_watched_change(watch_switches_);
  if (!alive() || !go_ || !go_->active_in_hierarchy() || !awoken_) return;
  if (on)
    engine().enable_component(this);
  else
    engine().disable_component(this);
}

void Component::pause_updates() {
  updates_paused_ = true;
  if (engine_) engine_->set_update_ready(this, false);
}

void Component::resume_updates() {
  updates_paused_ = false;
  // Ready again only if it would tick without the pause: started, enabled and alive.
  if (engine_ && alive() && started_ && enable_called_) engine_->set_update_ready(this, true);
}

bool Component::is_active_and_enabled() const {
  return alive() && enabled_ && go_ && go_->active_in_hierarchy();
}

void Component::start_routine(std::string_view name, Routine r) {
  engine().start_routine(this, name, std::move(r));
}
void Component::stop_routine(std::string_view name) { engine().stop_routines(this, name, false); }
void Component::stop_all_routines() { engine().stop_routines(this, {}, true); }
bool Component::routine_running(std::string_view name) const {
  return engine().routine_running(this, name);
}

// ---------------------------------------------------------------- registry

namespace {
std::map<std::string, ComponentFactory, std::less<>>& registry() {
  static std::map<std::string, ComponentFactory, std::less<>> r;
  return r;
}
}  // namespace

bool register_component_factory(const char* name, ComponentFactory f) {
  registry()[name] = f;
  return true;
}

ComponentFactory find_component_factory(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> registered_component_names() {
  std::vector<std::string> out;
  for (auto& [k, v] : registry()) out.push_back(k);
  return out;
}

}  // namespace eng
