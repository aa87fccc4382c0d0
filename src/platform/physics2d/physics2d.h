// 2D contacts: circle and box colliders, trigger areas that report enter, stay and leave,
// and a marker that groups colliders into one body.
//
// Which pairs are tested: two colliders that are both enabled on objects active in the
// hierarchy, at least one of them a trigger, and not of the same body. A collider's body
// is the nearest object at or above it that carries an enabled Rigidbody2D; a collider
// without one is a body of its own object, so two colliders on one object never touch.
//
// Contact calls (Component::on_trigger_enter / stay / exit, with the other collider) go to
// every live component of the object that carries the collider and, when the body is
// another object, of the body's object; enabled or not, as long as the object is active
// in the hierarchy at the moment of the call.
//
// When: once per frame in the contact pass (frame step 5, skipped while the time scale is
// 0). The pass first finds every change, then hands out the calls: leaves, then enters,
// then stays. Enter comes in the first pass that finds the pair touching, stay in every
// later pass while it still does, leave in the first pass that finds it apart.
// A collider that stops taking part (disabled, its object deactivated, destroyed) ends its
// contacts at once; their leaves are handed out in this frame's pass if it has not run
// yet, otherwise right after the deferred work of step 6. A collider whose body changes
// leaves its contacts in the next pass, and those that still count enter again there. Both sides
// hear the leave where they still can: the other collider's side, and its own side while its object
// is alive and active. A side never hears a leave for a contact whose enter it was not told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics2d/grid.h"
#include "platform/physics2d/pointer_table.h"
#include "platform/physics2d/shapes.h"

namespace eng {

class Collider2D;
class Physics2D;

// A field of a collider that the contact pass must notice when it changes (its trigger
// flag, offset, radius, size). Reads like the value; writing it marks the collider for
// the next pass. Vec2 fields are written whole: `box->size = Vec2{2, 1}`.
template <class T>
class ColliderField {
 public:
  ColliderField(Collider2D* owner, T v) : owner_(owner), v_(v) {}
  ColliderField(const ColliderField&) = delete;
  ColliderField& operator=(const ColliderField& o) { return *this = o.v_; }
  ColliderField& operator=(const T& v);
  operator const T&() const { return v_; }
  const T& get() const { return v_; }

 private:
  Collider2D* owner_;
  T v_;
};

template <class T>
struct FieldTraits<ColliderField<T>> {
  static const char* name() { return FieldTraits<T>::name(); }
  static void to_json(const ColliderField<T>& v, Json& out, DumpContext& ctx) {
    FieldTraits<T>::to_json(v.get(), out, ctx);
  }
  static bool from_json(ColliderField<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    T tmp = v.get();
    if (!FieldTraits<T>::from_json(tmp, in, ctx, err)) return false;
    v = tmp;
    return true;
  }
  static void copy(ColliderField<T>& dst, const ColliderField<T>& src, CopyContext&) {
    dst = src.get();
  }
};

struct Bounds2D {
  Vec2 min, max;
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  ColliderField<bool> isTrigger{this, false};
  // In the object's own frame: scaled and rotated with it.
  ColliderField<Vec2> offset{this, {}};

  template <class V>
  void fields(V& v) {
    v("isTrigger", isTrigger);
    v("offset", offset);
  }

  const std::string& tag() const { return game_object().tag(); }
  bool compare_tag(std::string_view t) const { return game_object().tag() == t; }

  // The shape in the world now, from the object's world position, rotation about z and
  // scale. A shape with a negative size, or one that is not finite, touches nothing.
  physics2d::WorldShape world_shape() const;
  Vec2 center() const { return world_shape().center; }
  Bounds2D bounds() const;
  bool overlap_point(Vec2 p) const;

  // Contacts are found by the engine's Physics2D; these keep it informed.
  void on_enable() final;
  void on_disable() final;
  void validate(std::vector<std::string>& problems) const override;

 protected:
  virtual physics2d::WorldShape local_shape(Vec2 center, Vec2 axis, Vec2 scale) const = 0;

 private:
  friend class Physics2D;
  template <class T>
  friend class ColliderField;
  void changed();

  static constexpr uint32_t kNoSlot = UINT32_MAX;
  Physics2D* sys_ = nullptr;  // set while registered or named by a pending leave
  uint32_t slot_ = kNoSlot;
  uint32_t pending_ = 0;  // pending leaves that pass this collider as the other side
};

template <class T>
ColliderField<T>& ColliderField<T>::operator=(const T& v) {
  v_ = v;
  owner_->changed();
  return *this;
}

class CircleCollider2D final : public Collider2D {
  ENG_COMPONENT(CircleCollider2D)
 public:
  // Times the larger of |scale x| and |scale y|.
  ColliderField<float> radius{this, 0.5f};

  template <class V>
  void fields(V& v) {
    Collider2D::fields(v);
    v("radius", radius);
  }
  void validate(std::vector<std::string>& problems) const override;

 protected:
  physics2d::WorldShape local_shape(Vec2 center, Vec2 axis, Vec2 scale) const override;
};

class BoxCollider2D final : public Collider2D {
  ENG_COMPONENT(BoxCollider2D)
 public:
  // Full width and height, times |scale x| and |scale y|.
  ColliderField<Vec2> size{this, {1, 1}};

  template <class V>
  void fields(V& v) {
    Collider2D::fields(v);
    v("size", size);
  }
  void validate(std::vector<std::string>& problems) const override;

 protected:
  physics2d::WorldShape local_shape(Vec2 center, Vec2 axis, Vec2 scale) const override;
};

// Makes the colliders on its object and below it one body: they never touch each other,
// and their contact calls also reach this object's components.
class Rigidbody2D final : public Component {
  ENG_COMPONENT(Rigidbody2D)
 public:
  void on_enable() override;
  void on_disable() override;
};

// The contact pass and the queries. One per engine: engine.system<Physics2D>().
class Physics2D final : public EngineSystem {
 public:
  explicit Physics2D(Engine& e);
  ~Physics2D() override;

  void on_contacts(Engine&) override;
  void on_late(Engine&) override;

  // Colliders taking part in contacts (enabled, active) whose shape contains the point or
  // touches the circle, where they stand now. Triggers and solid colliders alike.
  std::vector<Collider2D*> overlap_point(Vec2 p);
  std::vector<Collider2D*> overlap_circle(Vec2 center, float radius);

  // The grid's cell side in world units (default 8): about twice the usual collider's
  // size.
  float cell_size() const { return grid_.cell_size(); }
  void set_cell_size(float s) { grid_.set_cell_size(s); }

  size_t collider_count() const { return slots_.size() - free_slots_.size(); }
  size_t contact_count() const { return pairs_.size() - free_pairs_.size(); }
  // Whether the last pass found the two touching (and the contact still stands).
  bool touching(const Collider2D& a, const Collider2D& b) const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  static constexpr uint32_t kNone = UINT32_MAX;
  enum class Call : uint8_t { Enter, Stay, Exit };

  // What the pair finding reads of a candidate, one cache line each, in slot order: the
  // grid hands out slot numbers, and a candidate's large Slot is read only when it touches.
  // Also what taking the engine's moves and queueing the movers read, so those steps
  // touch no Slot.
  struct alignas(64) Hot {
    physics2d::Aabb box;  // of the shape
    physics2d::WorldShape shape;
    // The pass whose list of checked colliders holds it, until the pass has tested it (then
    // 0, which no pass is): one compare tells a candidate that is still to be brought up to
    // date, and the end of the pass need not write the record again.
    uint32_t waits = 0;
    GameObject* body = nullptr;  // the body's object, or the collider's own
    uint32_t next_on_object = kNone;
    bool trigger = false;
    bool valid = false;
    bool dirty = false;  // shape, flags or body to be read again
  };
  static_assert(sizeof(Hot) == 64);
  // What the pass reads of a collider that it brings up to date: the pose of a mover (as
  // its move is taken) or the refresh reads the second line (its object and pose), the end
  // of the pass the first (is it live, its contacts), so each is read once. A candidate's
  // first line is read when it touches.
  struct Link {
    uint32_t pair, other;
  };
  // A collider's contacts, each with the other side's slot, so that looking one up reads no
  // Pair. The first few sit in the slot itself: most colliders touch only a few others, and
  // their list then comes with the slot's first line.
  class Links {
   public:
    static constexpr uint32_t kInline = 4;
    Links() = default;
    Links(Links&& o) noexcept { *this = std::move(o); }
    Links& operator=(Links&& o) noexcept;
    ~Links() { delete[] heap_; }
    uint32_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const Link& operator[](uint32_t i) const { return data()[i]; }
    const Link& back() const { return data()[n_ - 1]; }
    const Link* begin() const { return data(); }
    const Link* end() const { return data() + n_; }
    void push_back(Link l);
    void drop(uint32_t pair);  // the last one takes its place
    void clear() { n_ = 0; }

   private:
    const Link* data() const { return cap_ > kInline ? heap_ : in_; }
    Link* data() { return cap_ > kInline ? heap_ : in_; }
    uint32_t n_ = 0, cap_ = kInline;
    Link* heap_ = nullptr;  // all of them, once there were more than kInline
    Link in_[kInline];
  };
  struct alignas(64) Slot {
    Collider2D* col = nullptr;  // null: free
    Links pairs;
    alignas(64) GameObject* go = nullptr;
    // The object's world rotation and scale the shape was built for, and the step from
    // its world position to the shape's centre: a pure translation moves the centre only.
    Vec2 lever;
    Quat rot;
    Vec3 scale;
    Vec2 extents;  // of the box around the shape, which a translation keeps
    bool reshape = true;  // new, or a field changed: built whole at the next refresh
  };
  static_assert(sizeof(Slot) == 128 && offsetof(Slot, go) == 64);
  struct Pair {
    // Who hears a side's calls. Fixed for the pair's life: a collider's object never
    // changes, and a change of body ends its pairs.
    struct Side {
      Collider2D* col = nullptr;
      GameObject* go = nullptr;
      GameObject* body = nullptr;  // null when it is go
    };
    uint32_t a = kNone, b = kNone;  // a == kNone: free
    uint32_t born = 0;  // the pass that found it first
    bool told[2] = {false, false};
    // The hooks (ContactHooks) that each side's object and body override, as they stood
    // when Engine::contact_listeners_made() read `hooks_at`.
    uint8_t hooks[2][2] = {{0, 0}, {0, 0}};
    // Some call of it joined the list of stays: its end sends the list to be swept.
    bool listed = false;
    uint64_t hooks_at = UINT64_MAX;
    Side side[2];
  };
  // A leave waiting to be handed out to one side.
  struct Leave {
    Collider2D* other;  // null once its memory is gone
    Ref<GameObject> go, body;
  };
  struct Handout {
    uint32_t pair, gen;
  };
  // One call of a stay, as the list of stays keeps it: the component that hears it and from
  // whom, read from the pair (whose sides are fixed for its life), its hooks and the
  // listening objects' components (which hold while no listener is made, and stay in memory
  // while none is taken out), so that handing it out reads neither the pair, nor the
  // listening object, nor its other components. A pair's calls follow each other in the
  // order they go out: side by side, the object's before the body's, each in the order of
  // its object's components. A listener that hears stays only from other tags
  // (Component::stay_tags) than the other collider's is left out while no tag is written,
  // unless an earlier listener of its object is listed: then it is listed as quiet, so
  // that a tag written by that one's call can still reach it. A listener that says when
  // its stays do nothing (Component::quiet_stays) and hears only this one listed stay keeps
  // its word in the call itself, in place of the other collider (which its call then finds
  // in the pair), so that a stay it is passed over for reads neither it nor its object.
  struct StayCall {
    Component* listener;
    union {
      Collider2D* other;  // when not `calm`
      uint64_t calm_at;   // when `calm`: the listener's QuietStays::at, as it last gave it
    };
    uint32_t gen;
    uint32_t pair : 25;    // pairs are numbered densely, far below 2^25
    uint32_t side : 1;     // of the pair
    uint32_t first : 1;    // the side's first call: the pair is checked again before it
    uint32_t opens : 1;    // the first to its object: whether the object still hears is asked
    uint32_t body : 1;     // to the side's body, after its own object
    uint32_t quiet : 1;    // the other's tag, as it stood, is none of the listener's
    uint32_t calm : 1;     // it keeps the listener's word
    uint32_t channel : 1;  // the channel the word counts on
  };
  static_assert(sizeof(StayCall) <= 24);
  static_assert(Engine::kWatchChannels <= 2);
  Collider2D& other_of(const StayCall& c) const {
    return c.calm ? *pairs_[c.pair].side[c.side ^ 1].col : *c.other;
  }
  bool calm_now(const StayCall& c) const {
    return c.calm && c.calm_at == engine_.watched_changes(static_cast<int>(c.channel));
  }
  // The listener's word, if it gives one and hears no other listed stay (one that comes to
  // hear a second gives up the word it keeps in the first).
  void keep_word(StayCall& call, std::vector<StayCall>& out);
  // Whether each channel's count stands where `loud_` was made.
  bool counts_stand() const {
    for (int ch = 0; ch < Engine::kWatchChannels; ++ch)
      if (engine_.watched_changes(ch) != calm_counts_[ch]) return false;
    return true;
  }
  // Lists the calls the hand-out must still look at while every count stands.
  void index_loud();

  void add(Collider2D* c);
  void remove(Collider2D* c);
  void changed(Collider2D* c);
  void forget(Collider2D* c);
  void body_changed(GameObject* go, bool added);

  void mark_dirty(uint32_t s);
  void mark_tree(GameObject* go);
  // The engine's moved objects: their colliders marked dirty, and with `queue` put straight
  // on this pass's list to check and posed, while their records and objects are at hand.
  void take_moves(bool queue);
  void refresh(uint32_t s);  // shape, flags, body and grid place read again
  // The parts of it: the shape and box where the object stands now, and the grid place.
  void pose(uint32_t s, Slot& S, Hot& H, const Vec3& pos, const Quat& rot, const Vec3& scale);
  void place(uint32_t s, Hot& H);
  // The shape built whole for the object's world rotation and scale.
  void reshape(uint32_t s, const Quat& rot, const Vec3& scale);
  void rebody(uint32_t s, GameObject* body);  // its contacts end: new listeners
  void sync();               // both, for every dirty collider
  // Inline for the refresh of every mover: most scenes have no bodies at all.
  GameObject* find_body(GameObject* go) const { return bodies_.empty() ? go : body_above(go); }
  GameObject* body_above(GameObject* go) const;
  // Whether the two stand in a contact; if so it is marked as seen in this pass.
  bool seen(uint32_t s, uint32_t o);
  void make_pair(uint32_t s, uint32_t o);
  void end_pair(uint32_t p);
  void queue_leave(Collider2D* other, GameObject* go, GameObject* body);
  void flush_leaves();
  template <Call k>
  void hand_out(const Handout& h);
  template <Call k>
  void hand_out_side(uint32_t pair, int i);
  // The stay calls of a pair that hears stays, as its hooks stand.
  void add_stay_calls(std::vector<StayCall>& out, uint32_t pair, uint32_t gen);
  // Whether some component on either side overrides the stay hook, as things stand now.
  bool hears_stays(Pair& p);
  // `made`: the pairs this pass made, which hear their first stay in the next one.
  void gather_stays(const std::vector<Handout>& made);
  void hand_out_stays(const std::vector<Handout>& made);
  // At a pair's first listed call each side is checked again, since an earlier call may
  // have ended the pair: false, with `k` past the pair's calls, if one did; else `before`
  // starts counting the removals its calls make.
  bool pair_still_stands(const std::vector<StayCall>& stays, size_t& k, uint64_t& before) const;
  // One listed call; false once its object can no longer hear (gone or inactive).
  bool stay_call(const StayCall& c);
  // After call `c` made a listener or wrote a tag, the rest of its pair as things stand
  // now: the side's body (where it listened as the side's hooks stood), then the other
  // side. The next pair.
  uint32_t after_listener_made(const StayCall& c, uint64_t before);
  // The listed calls from `k` on after a frame was stepped inside a call (components may
  // have been freed since the list was made): object by object, each walked whole. The
  // first pair left to look at through the pairs (kNone: none), once `retold()` says the
  // list no longer tells who hears what.
  template <class Retold>
  uint32_t hand_out_stays_whole(const std::vector<StayCall>& stays, size_t k, uint64_t before,
                                const Retold& retold);
  GameObject* stay_target(const StayCall& c) const {
    const Pair::Side& s = pairs_[c.pair].side[c.side];
    return c.body ? s.body : s.go;
  }
  // known_live: the target is known to be alive and active (it carries, or is the body
  // of, a collider that is still registered), which spares reading it before the call.
  template <Call k>
  void call(GameObject* target, Collider2D& other, bool known_live);

  Engine& engine_;
  physics2d::Grid grid_;
  // An object's first slot is its watch cookie (GameObject::watch_cookie), the rest follow
  // through Hot::next_on_object.
  physics2d::PointerTable<uint32_t> bodies_;  // object -> enabled Rigidbody2D count
  std::vector<Slot> slots_;
  std::vector<Hot> hot_;  // beside slots_, same numbers
  std::vector<physics2d::Grid::Memo> memo_;  // each collider's last query, same numbers
  std::vector<uint32_t> free_slots_;
  std::vector<Pair> pairs_;
  // Beside pairs_, same numbers: the pass that last found each touching, and its count of
  // lives (raised when it ends, so a hand-out of an ended pair no longer matches). Dense,
  // since the pass writes `seen` for every standing pair a mover meets and reads it for each
  // of its pairs, and every stay and kept stay checks `gen` first.
  struct Mark {
    uint32_t seen = 0, gen = 0;
  };
  std::vector<Mark> marks_;
  std::vector<uint32_t> free_pairs_;
  std::vector<uint32_t> dirty_;
  std::vector<uint32_t> check_;
  std::vector<Handout> enters_;
  // The calls of the standing pairs where a side listens for stays, in pair order, as of
  // the last pass; kept from pass to pass while no listener is made or taken out anywhere
  // and no tag is written (`stays_at_`, `stays_gone_`, `stays_tags_`), and built again from
  // every pair when one is.
  std::vector<StayCall> stays_, fresh_;
  std::vector<Handout> made_before_, fresh_made_;
  uint64_t stays_at_ = UINT64_MAX;
  uint64_t stays_gone_ = UINT64_MAX;  // Engine::contact_listeners_gone() when it was made
  uint64_t stays_tags_ = UINT64_MAX;  // Engine::tags_written() when it was made
  // Listed pairs that have ended, and their number when the list was last swept of them.
  uint64_t listed_ended_ = 0, swept_at_ = 0;
  // The places in stays_ of every call but those that keep a word at each channel's count
  // as it stood when this was made (`calm_counts_`) and are their side's only call: while
  // the counts stand there, those are passed over, and the hand-out reads only these; the
  // list's length last. Made again when the list changes, or after a hand-out in which a
  // count moved, and only where most of the calls are of listeners that keep a word.
  std::vector<uint32_t> loud_;
  uint64_t calm_counts_[Engine::kWatchChannels] = {};
  bool loud_kept_ = false;
  // Listeners that give their word -> 1 while a single listed stay of theirs keeps it
  // (or kept it, until its pair ended), 2 once they heard two. Made again with the list: one
  // taken out since may have left its memory to another.
  physics2d::PointerTable<uint32_t> calm_of_;
  std::vector<Leave> leaves_;
  uint32_t pass_ = 0;
  // Passes are numbered from 1 on, past a wrap too: 0 stands for none in Hot::waits.
  uint32_t next_pass() const { return pass_ + 1 == 0 ? 1 : pass_ + 1; }
  uint64_t removals_ = 0;  // colliders taken out so far: a call that took none out
                           // cannot have deactivated or destroyed a collider's object
};

}  // namespace eng
