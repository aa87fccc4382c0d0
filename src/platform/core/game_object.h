// Scene objects: name, tag, active flag, hierarchy, transform and components.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class Engine;

// A dynamic_cast that fails walks the class tree and compares type names, a few hundred
// instructions for each component a lookup passes over (the layout asks its parents for a
// canvas every frame). A class nothing can derive from is its object's exact type or
// not the one asked for, which one compare of the type tells.
template <class T>
T* component_cast(Component* c) {
  if constexpr (std::is_final_v<T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

class GameObject final : public Object {
 public:
  explicit GameObject(Engine& e, std::string name = "GameObject");
  ~GameObject() override;
  // From the engine's block store (platform/memory/slab.h), like components.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  Engine& engine() const { return *engine_; }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t);
  bool compare_tag(std::string_view t) const { return tag_ == t; }

  // Its own flag, and whether it and every ancestor are active in a live scene.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_h_; }
  void set_active(bool on);

  // ---- hierarchy
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  size_t child_count() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  GameObject* find_child(std::string_view name) const;
  // Re-parents; with world_stays the world position, rotation and scale are kept.
  // nullptr makes it a root of the scene; an object of another engine is refused.
  void set_parent(GameObject* p, bool world_stays = true);
  GameObject* root();
  bool is_ancestor_of(const GameObject* o) const;
  // Index among siblings of the same name (0 for the first), used in paths.
  int same_name_index() const;

  // ---- transform (local values are relative to the parent)
  Vec3 local_position() const { return local_pos_; }
  // local_position() == Vec3{} (either zero), known without reading the local values: a
  // sleep anchor asks it of itself every frame, on the line its world values are on.
  bool at_local_origin() const { return at_origin_; }
  void set_local_position(Vec3 p);
  Quat local_rotation() const { return local_rot_; }
  void set_local_rotation(Quat q);
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);
  // For a component that writes the same scale every frame and would otherwise read this
  // object each frame only to find nothing to do (a scent mark's fade): writes like
  // set_local_scale, and returns true if writing the same scale again would change
  // nothing, because the object is now dirty and unwatched. That holds, and the writer
  // may leave the write out without reading the object, until the engine's
  // released_scales() changes: any other write of a held object's scale, its refresh,
  // re-parenting or watching counts there.
  bool hold_local_scale(Vec3 s);
  Vec3 local_euler_angles() const { return local_rot_.euler_angles(); }
  void set_local_euler_angles(Vec3 e) { set_local_rotation(Quat::euler(e)); }

  // A clean world value is read where it is asked for: the contact pass and the
  // creatures read hundreds a frame.
  Vec3 position() const {
    refresh_world();
    return world_pos_;
  }
  void set_position(Vec3 p);
  Quat rotation() const {
    refresh_world();
    return world_rot_;
  }
  void set_rotation(Quat q);
  Vec3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }
  Vec3 lossy_scale() const {
    refresh_world();
    return world_scale_;
  }

  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;
  Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  // Rotates about its own z axis, counter-clockwise for positive degrees.
  void rotate_z(float deg) { set_local_rotation(local_rot_ * Quat::z_rotation(deg)); }

  // ---- components
  template <class T, class... A>
  T* add_component(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* p = c.get();
    attach_component(std::move(c));
    return p;
  }
  Component* add_component(std::unique_ptr<Component> c) {
    Component* p = c.get();
    attach_component(std::move(c));
    return p;
  }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (c->alive())
        if (auto* t = component_cast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->alive())
        if (auto* t = component_cast<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  Component* get_component_by_type(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Templates held by the engine (prefabs) are never in the scene: no calls reach them.
  bool is_template() const { return template_; }
  bool persistent() const { return persistent_; }

  // Systems that care when this object's world transform changes (colliders) set this;
  // the engine then queues the object on every change. See Engine::take_moved().
  void watch_transform(bool on);
  // A number the system that watches the transform keeps with the object (the contact
  // system: the object's first collider), so that it finds its own record of an object
  // that moved without a lookup: below 2^31 - 1, or UINT32_MAX (none, until set).
  uint32_t watch_cookie() const { return cookie_ - 1; }
  void set_watch_cookie(uint32_t c) { cookie_ = (c + 1) & kCookieBits; }
  // From now on every change of this object's own active flag, and its destruction,
  // counts in Engine::watched_changes(channel). For a component that keeps what it last
  // made of the flag and would otherwise have to read this object again to know it is
  // unchanged.
  void watch_switches(int channel = 0) { watch_switches_ |= static_cast<uint8_t>(1u << channel); }
  // The contact hooks (ContactHooks) that any component ever added to it overrides.
  uint8_t contact_hooks() const { return contact_hooks_; }

 private:
  friend class Engine;
  friend class SceneBuilder;
  void attach_component(std::unique_ptr<Component> c);
  // After a write of its local values or its parent: it and its subtree are dirty.
  void mark_transform_dirty();
  // The same for a root whose local position alone changed.
  void mark_moved_root();
  // Marks this clean object and its clean descendants dirty, queueing the watched ones;
  // with kKept they keep their world rotations and scales (see rot_kept_). `top` is the
  // object the walk started from, whose engine queues them (see note_if_watched).
  template <bool kKept>
  void mark_clean_subtree(const GameObject& top);
  // Clears rot_kept_ here and below, after a change of a rotation, a scale or a parent.
  void forget_kept();
  // Queues it for Engine::take_moved() if it is watched and not queued yet, on the engine
  // of `by` (itself, or the object a marking walk started from: the same engine). A walk
  // reads a leaf child's fourth line only; its engine pointer lies on its third, which the
  // walk reads only of an object whose children it visits.
  void note_if_watched(const GameObject& by);
  void refresh_world() const {
    if (world_dirty_) refresh_dirty();
  }
  void refresh_dirty() const;
  void release_scale() const;
  // Every write of the local position goes through here, which keeps at_origin_.
  void put_local_position(Vec3 p) {
    local_pos_ = p;
    at_origin_ = p == Vec3{};
  }

  // The fields sit by what reads them together, in the object's four cache lines (it is
  // 256 bytes from the block store, which starts it on a line): its name; its tag, flags
  // and components; its children, local rotation and scale and its engine; then its
  // parent, local position, the marking walk's flags and the world values. A read of a
  // clean world value (with the parent, as the contact pass and the sleep anchors ask), a
  // marking walk that reaches an object already dirty and a read of the local position
  // with the parent (the walkers' heading points, every frame) each read one line.
  std::string name_;

  alignas(64) std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_h_ = false;
  bool in_scene_ = false;
  bool template_ = false;
  bool persistent_ = false;
  uint8_t contact_hooks_ = 0;
  uint8_t watch_switches_ = 0;  // the channels it is watched on, see watch_switches()
  std::vector<std::unique_ptr<Component>> components_;

  std::vector<GameObject*> children_;
  Quat local_rot_{};
  Vec3 local_scale_{1, 1, 1};
  // The watch cookie plus one (0: none), in the line the refresh of a moved object reads,
  // in one word with the flag below: a cookie is below 2^31 - 1.
  static constexpr uint32_t kCookieBits = 0x7fffffff;
  uint32_t cookie_ : 31 = 0;
  // Dirty, unwatched, its scale not held and nothing kept here or below: marking it dirty
  // again and releasing its scale would do nothing, so a scale write only stores the scale
  // and reads no other line (an animator's pulse on a sprite nobody reads the world of).
  // Set by set_local_scale, which finds that out on the fourth line; cleared by the
  // refresh (on this line, which it reads for the local rotation), by watching the
  // transform and by holding the scale.
  mutable uint32_t scale_alone_ : 1 = 0;
  // On the line a marking walk reads for the children, so that it queues the watched ones
  // on this engine without reading their first lines (see note_if_watched).
  Engine* engine_;

  alignas(64) GameObject* parent_ = nullptr;
  Vec3 local_pos_{};
  mutable bool world_dirty_ = true;
  bool queued_moved_ : 1 = false;
  // False only while every child is dirty and, if watched, queued: the marking walk then
  // has nothing to do below this object and does not read its children. A child's refresh
  // sets it again (it reads this line anyway), and so does a child's being watched. A
  // child attached by set_parent is marked there, and a new one starts dirty.
  mutable bool walk_children_ : 1 = true;
  // Set by hold_local_scale while the object is dirty, unwatched and at the held scale.
  mutable bool held_scale_ : 1 = false;
  bool at_origin_ : 1 = true;  // see at_local_origin()
  // Dirty, but its world rotation and scale are right: only a root above it moved since
  // it was last clean, so its refresh works out the position alone.
  mutable bool rot_kept_ : 1 = false;
  // Some object below may have rot_kept_: every object above a kept one says so.
  bool kept_below_ : 1 = false;
  int16_t watched_ = 0;
  mutable Vec3 world_pos_{};
  mutable Quat world_rot_{};
  mutable Vec3 world_scale_{1, 1, 1};
};

template <class T>
Object* pick_on(GameObject* go) {
  if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
    return go;
  } else {
    return go ? go->template get_component<T>() : nullptr;
  }
}

}  // namespace eng
