#include "platform/core/game_object.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/engine.h"

namespace eng {

namespace {

// The transform's sums in four lanes at once. Each lane is the scalar sum of math.h's
// Quat and Vec3 products term by term in the same order, a subtraction written as the
// addition of the negated term (which IEEE arithmetic defines it to be), and lane-wise
// operations round as the scalar ones do, so the results are the same bits: a refresh
// is a third fewer instructions, and nothing a dump or a replay shows can tell.
typedef float Lanes __attribute__((vector_size(16)));

Lanes lanes(const Quat& q) {
  Lanes v;
  std::memcpy(&v, &q, sizeof v);
  return v;
}
// The fourth lane is 0, so that it stays 0 through the sums below. The first two floats
// come in one load (three instructions where lane by lane took five).
Lanes lanes(const Vec3& p) {
  uint64_t xy;
  std::memcpy(&xy, &p.x, sizeof xy);
  typedef uint64_t Words __attribute__((vector_size(16)));
  const Words w{xy, 0};
  Lanes v;
  std::memcpy(&v, &w, sizeof v);
  return __builtin_shufflevector(v, Lanes{p.z, 0.f, 0.f, 0.f}, 0, 1, 4, 5);
}
// Written whole: the refresh of a child loads its parent's world rotation as one piece.
void store(Quat& q, Lanes v) { std::memcpy(static_cast<void*>(&q), &v, sizeof q); }
Vec3 vec(Lanes v) { return {v[0], v[1], v[2]}; }

template <int I>
Lanes splat(Lanes v) {
  return __builtin_shufflevector(v, v, I, I, I, I);
}

// Quat a * b: w * b, then the x, y and z terms with their signs, left to right.
Lanes product(Lanes a, Lanes b) {
  const Lanes xs = __builtin_shufflevector(b, b, 3, 2, 1, 0) * Lanes{1, -1, 1, -1};
  const Lanes ys = __builtin_shufflevector(b, b, 2, 3, 0, 1) * Lanes{1, 1, -1, -1};
  const Lanes zs = __builtin_shufflevector(b, b, 1, 0, 3, 2) * Lanes{-1, 1, 1, -1};
  return ((splat<3>(a) * b + splat<0>(a) * xs) + splat<1>(a) * ys) + splat<2>(a) * zs;
}

template <int I, int J, int K>
Lanes turn_lanes(Lanes v) {
  return __builtin_shufflevector(v, v, I, J, K, 3);
}

// Vec3::cross of the first three lanes; b's fourth lane must be 0. Lane x of a * b.yzx -
// a.yzx * b is a.x * b.y - a.y * b.x, the cross product's z, and so on round: the same
// products subtracted in the same order as Vec3::cross, with three shuffles instead of four.
Lanes cross(Lanes a, Lanes b) {
  return turn_lanes<1, 2, 0>(a * turn_lanes<1, 2, 0>(b) - turn_lanes<1, 2, 0>(a) * b);
}

// Quat q * Vec3 v: v + t * w + cross(u, t), with t = cross(u, v) * 2.
Lanes turned(Lanes q, Lanes v) {
  const Lanes t = cross(q, v) * 2.f;
  return (v + t * splat<3>(q)) + cross(q, t);
}

}  // namespace

GameObject::GameObject(Engine& e, std::string name) : name_(std::move(name)), engine_(&e) {}

GameObject::~GameObject() = default;

#if defined(__GLIBCXX__) && defined(__x86_64__)
static_assert(sizeof(GameObject) == 256, "four cache lines: see the order of the fields");
#endif

void GameObject::set_tag(std::string t) {
  tag_ = std::move(t);
  ++engine_->tags_written_;  // what contacts hear may depend on it
}

void GameObject::set_active(bool on) {
  if (!alive() || active_self_ == on) return;
  active_self_ = on;
  if (watch_switches_) engine_->note_watched_change(watch_switches_);
  engine_->refresh_active(this);
}

GameObject* GameObject::find_child(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->alive() && c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

bool GameObject::is_ancestor_of(const GameObject* o) const {
  for (const GameObject* x = o ? o->parent_ : nullptr; x; x = x->parent_)
    if (x == this) return true;
  return false;
}

int GameObject::same_name_index() const {
  const std::vector<GameObject*>& sib = parent_ ? parent_->children_ : engine_->roots();
  int k = 0;
  for (GameObject* s : sib) {
    if (s == this) return k;
    if (s->alive() && !s->template_ && s->name_ == name_) ++k;
  }
  return 0;
}

void GameObject::set_parent(GameObject* p, bool world_stays) {
  // The parent first: a call that changes nothing (the sleep anchors' ride, every frame)
  // then reads one line of the object. An object of another engine is no parent: a marking
  // walk queues a moved child on the engine of the object it started from.
  if (p == parent_ || !alive() || p == this || (p && is_ancestor_of(p)) ||
      (p && (!p->alive() || p->engine_ != engine_)))
    return;
  release_scale();
  Vec3 wp;
  Quat wr;
  Vec3 ws;
  if (world_stays) {
    wp = position();
    wr = rotation();
    ws = lossy_scale();
  }
  engine_->detach(this);
  if (p) {
    parent_ = p;
    p->children_.push_back(this);
  } else {
    engine_->attach_root(this);
    // A root is no longer kept across loads through a former ancestor.
  }
  if (world_stays) {
    parent_ = p;
    if (p) {
      Quat pr = p->rotation();
      Vec3 ps = p->lossy_scale();
      put_local_position(p->inverse_transform_point(wp));
      local_rot_ = (pr.inverse() * wr).normalized();
      auto div = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
      local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      put_local_position(wp);
      local_rot_ = wr;
      local_scale_ = ws;
    }
  }
  mark_transform_dirty();
  engine_->refresh_active(this);
}

void GameObject::attach_component(std::unique_ptr<Component> c) {
  Component* p = c.get();
  p->go_ = this;
  components_.push_back(std::move(c));
  engine_->register_component(p);
  if (active_h_) {
    p->awoken_ = true;
    p->awake();
    if (p->alive() && p->enabled_ && active_h_) engine_->enable_component(p);
  }
}

Component* GameObject::get_component_by_type(std::string_view type_name) const {
  for (auto& c : components_)
    if (c->alive() && type_name == c->type_name()) return c.get();
  return nullptr;
}

// ---- transform

void GameObject::watch_transform(bool on) {
  if (on) {
    release_scale();
    scale_alone_ = false;
  }
  watched_ = static_cast<int16_t>(watched_ + (on ? 1 : -1));
  // A dirty object watched from now on is not queued yet: the next walk from above must
  // reach it.
  if (on && parent_) parent_->walk_children_ = true;
}

inline void GameObject::note_if_watched(const GameObject& by) {
  if (watched_ > 0 && !queued_moved_) by.engine_->note_moved(this);
}

void GameObject::mark_transform_dirty() {
  // Invariant: a dirty object has only dirty descendants, and each watched dirty object
  // is queued (or was taken by a system that then read its world transform, which
  // cleans it). So the walk may stop at an object that is already dirty, and need not
  // look at the children at all while none of them can be clean (walk_children_).
  note_if_watched(*this);
  if (!world_dirty_) return mark_clean_subtree<false>(*this);
  // Its rotation, scale or parent changed: no world rotation or scale kept here or below
  // it is right any more (see mark_clean_subtree).
  if (rot_kept_ || kept_below_) forget_kept();
}

void GameObject::mark_moved_root() {
  note_if_watched(*this);
  if (!world_dirty_) mark_clean_subtree<true>(*this);
}

// A root that only moved leaves every world rotation and scale below it as it was: the
// objects it marks keep theirs (rot_kept_), and their refresh works out the position
// alone. Every other write forgets that below it. Each object with a kept one below it
// says so (kept_below_), from the root down, so that forgetting follows those flags past
// the dirty objects where the marking walk stops. A clean object never has rot_kept_.
template <bool kKept>
void GameObject::mark_clean_subtree(const GameObject& top) {
  world_dirty_ = true;
  if (walk_children_) {
    walk_children_ = false;
    // Each child's checks are made here rather than in a call of its own: most children
    // are already dirty or have nothing below them to walk.
    for (GameObject* c : children_) {
      c->note_if_watched(top);
      if (!c->world_dirty_) {
        if constexpr (kKept) c->rot_kept_ = true;
        c->mark_clean_subtree<kKept>(top);
      } else if (!kKept && (c->rot_kept_ || c->kept_below_)) {
        c->forget_kept();
      }
    }
    kept_below_ = kKept;
  } else if (!kKept && kept_below_) {
    forget_kept();
  }
}

void GameObject::forget_kept() {
  rot_kept_ = false;
  if (!kept_below_) return;
  kept_below_ = false;
  for (GameObject* c : children_)
    if (c->rot_kept_ || c->kept_below_) c->forget_kept();
}

void GameObject::release_scale() const {
  if (!held_scale_) return;
  held_scale_ = false;
  engine_->note_released_scale();
}

void GameObject::refresh_dirty() const {
  release_scale();
  if (parent_) {
    parent_->refresh_world();
    parent_->walk_children_ = true;
    const Lanes rot = lanes(parent_->world_rot_);
    const Lanes scale = lanes(parent_->world_scale_);
    if (!rot_kept_) {
      scale_alone_ = false;
      store(world_rot_, product(rot, lanes(local_rot_)));
      world_scale_ = vec(scale * lanes(local_scale_));
    }
    rot_kept_ = false;
    world_pos_ = vec(lanes(parent_->world_pos_) + turned(rot, scale * lanes(local_pos_)));
  } else {
    scale_alone_ = false;
    world_rot_ = local_rot_;
    world_scale_ = local_scale_;
    world_pos_ = local_pos_;
  }
  world_dirty_ = false;
}

void GameObject::set_local_position(Vec3 p) {
  put_local_position(p);
  if (parent_)
    mark_transform_dirty();
  else
    mark_moved_root();
}
void GameObject::set_local_rotation(Quat q) {
  local_rot_ = q.normalized();
  mark_transform_dirty();
}
void GameObject::set_local_scale(Vec3 s) {
  // Scent marks write theirs every frame, mostly unchanged: a line only read is not
  // written back to memory.
  if (std::memcmp(&s, &local_scale_, sizeof s) != 0) local_scale_ = s;
  if (scale_alone_) return;
  release_scale();
  mark_transform_dirty();
  // Now dirty, with nothing kept here or below and the scale not held (see scale_alone_).
  scale_alone_ = watched_ <= 0;
}

bool GameObject::hold_local_scale(Vec3 s) {
  if (std::memcmp(&s, &local_scale_, sizeof s) != 0) local_scale_ = s;
  scale_alone_ = false;
  mark_transform_dirty();
  // The same write again would then find the same bits and stop at the dirty flag.
  held_scale_ = world_dirty_ && watched_ <= 0;
  return held_scale_;
}

void GameObject::set_position(Vec3 p) {
  set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}

void GameObject::set_rotation(Quat q) {
  if (parent_) store(q, product(lanes(parent_->rotation().inverse()), lanes(q)));
  set_local_rotation(q);
}

Vec3 GameObject::transform_point(Vec3 local) const {
  refresh_world();
  return vec(lanes(world_pos_) + turned(lanes(world_rot_), lanes(world_scale_) * lanes(local)));
}

Vec3 GameObject::inverse_transform_point(Vec3 world) const {
  refresh_world();
  Vec3 v = world_rot_.inverse() * (world - world_pos_);
  auto div = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
  return {div(v.x, world_scale_.x), div(v.y, world_scale_.y), div(v.z, world_scale_.z)};
}

}  // namespace eng
