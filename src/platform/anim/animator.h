// Animators: named bool parameters, and small authored clips played while a bool is set.
//
// A clip is a list of tracks. Each track addresses a target object by a path relative to
// the animator's object ("" is the object itself, "Bite", "Sprite/Tongue", "..") and
// either an object property or a component field:
//
//   {"name": "strike", "bool": "Bite", "loop": false, "length": 0.8, "tracks": [
//     {"path": "Bite", "property": "active", "keys": [[0, true]]},
//     {"path": "", "component": "SpriteRenderer", "field": "sprite",
//      "keys": [[0, "head_open"], [0.6, "head_shut"]]},
//     {"path": "", "property": "scale", "keys": [[0, 1], [0.1, 1.2], [0.2, 1]]}]}
//
// Object properties: "position" (local, [x, y] keeps z), "scale" (local, a number or
// [x, y] keeps z, or [x, y, z]), "rotation" (local degrees about z), "active". A
// component field is named by the component's type and the field's name; "enabled" is
// the component's enabled flag. Keys are [time, value] in seconds from the clip's start.
// Numbers (float, double), vectors and colours interpolate linearly between keys unless
// the track says "step": true; every other value (bools, whole numbers, strings,
// sprites) steps: it holds the value of the last key passed. References cannot be
// animated, and a clip may not switch off its own animator or the animator's object
// (it would undo itself at once).
//
// Playing: an empty "bool" plays while the animator is enabled. A clip starts on the
// first frame its bool is seen true: the current value of each track's target is
// recorded, then the track is set to its value at time 0. While the bool stays true the
// clip advances by the scaled frame time; a "once" clip (the default) then holds its
// last values, a "loop" clip wraps at its length. A "trigger" clip (which needs a bool and
// cannot loop) starts when its bool is seen true after being seen false, plays its whole
// length whatever the bool does meanwhile, then undoes itself: a short pulse of the bool
// plays all of it (a light that darkens and lifts). When the bool is seen false, or the
// animator is disabled or its object deactivated, every track returns to the value
// recorded at the clip's start, so a pulse or a strike undoes itself. "length" defaults
// to the time of the last key.
//
// Animators work in the frame tick (step 3) and do nothing while the scaled frame time
// is 0: a pause freezes them, and bools changed during the pause are taken up on the
// first frame after it. One with nothing playing and every clip's bool clear has nothing to
// do in its tick, and passes over its ticks until a bool is set or its bools or clips are
// written (through their own members, which wake it): the same frames as ticking them.
//
// A clip is checked when the scene loads (structure, component type, field name and
// each key's value); its targets are resolved when it starts, since they are relative
// and may come and go. A target missing then is reported once (stderr and
// `play_problems()`) and its track skipped. A clip list replaced while it plays (--set)
// is undone and starts afresh. Each clip restores what it recorded at its own start, so
// two clips that write one value should not overlap: the one that stops last wins.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/json_value.h"

namespace eng {

// What a track writes; decided when the clip is loaded.
enum class AnimTarget : uint8_t {
  Position,
  Scale,
  Rotation,
  Active,
  Enabled,  // a component's enabled flag
  Float,
  Double,
  Vec2,
  Vec3,
  Color,
  Stepped  // any other field type, written through its field traits
};

// The members a frame reads come first in each of these, so they share a cache line.
struct AnimKey {
  float time = 0;
  float num[4] = {};  // parsed numbers for the interpolating targets
  JsonValue value;    // as authored
};

struct AnimTrack {
  std::vector<AnimKey> keys;  // sorted by time, at least one
  bool step = false;          // hold each key's value instead of interpolating
  // Filled when loaded.
  AnimTarget target = AnimTarget::Stepped;
  int dims = 0;  // components given in position / scale keys (2 keeps z)

  std::string path;       // target object, relative to the animator's object
  std::string property;   // an object property, or empty for a component field
  std::string component;  // component type name
  std::string field;      // field name, or "enabled"
};

// On a cache line of its own: a frame reads the bool's name, the tracks, the flags and the
// length, which come first and fill it.
struct alignas(64) AnimClip {
  std::string bool_name;  // "bool" in data; empty: plays while the animator is enabled
  std::vector<AnimTrack> tracks;
  bool loop = false;
  bool trigger = false;  // plays to its length once its bool is seen true (see above)
  float length = 0;
  std::string name;
};

class Animator;

// Beside each of the two lists an animator's tick reads (its clips and its bools): while the
// animator passes over its ticks because they had nothing to do, it is named here, and every
// change made through the list's own members wakes it. A copy of a list never names one.
// The clips' waker also says whether they may have been written since the animator's last
// tick (the low bit of the same word, an animator starting a cache line): until then the
// tick plays from what it kept of each clip and reads no clip.
class AnimWaker {
 public:
  AnimWaker() = default;
  AnimWaker(const AnimWaker&) {}
  AnimWaker& operator=(const AnimWaker&) { return *this; }
  void wake() {
    if (word_ > kEdited) [[unlikely]]
      wake_sleeper();
  }
  // A write of the clips: wakes a sleeper, then says so.
  void note_edit() {
    wake();
    word_ |= kEdited;
  }

 private:
  friend class Animator;
  static constexpr uintptr_t kEdited = 1;
  [[gnu::cold, gnu::noinline]] void wake_sleeper();
  bool edited() const { return (word_ & kEdited) != 0; }
  void name_sleeper(Animator* a) { word_ = reinterpret_cast<uintptr_t>(a) | (word_ & kEdited); }
  uintptr_t word_ = 0;  // the sleeper, or 0; kEdited: see above
};

// An animator's named bools, in the order they were made. A name keeps its place until the
// whole list is replaced or cleared, and each such change gives the list a new mark (a
// number no list has had before): what was found in it under a mark (a caller's slot, a
// clip's bool) still stands while the mark is the same, so a frame compares one number
// instead of a name. The values of the first 64 lie in the list itself, next to the mark,
// so a frame that reads or sets them touches nothing else.
class AnimParams {
  friend class Animator;

 public:
  using Item = std::pair<std::string, bool>;

  AnimParams();
  AnimParams(const AnimParams& o);
  AnimParams& operator=(const AnimParams& o);
  AnimParams& operator=(std::initializer_list<Item> items);

  size_t size() const { return names_.size(); }
  void clear();
  const std::string& name(size_t i) const { return names_[i]; }
  bool value(size_t i) const { return i < 64 ? (bits_ >> i & 1) != 0 : more_[i - 64] != 0; }
  void set(size_t i, bool v) {
    // Clearing a bool cannot start anything, so only a set one wakes the animator.
    if (v && sleeping_) [[unlikely]]
      waker_.wake();
    if (i < 64)
      bits_ = (bits_ & ~(uint64_t{1} << i)) | (uint64_t{v} << i);
    else
      more_[i - 64] = v;
  }
  // The first place of the name, or -1.
  int find(std::string_view name) const;
  // Appends a name; the list's mark stays, since no name moves.
  int add(std::string name, bool v);
  uint32_t mark() const { return mark_; }

 private:
  void renew();
  uint64_t bits_ = 0;  // the values of the first 64
  uint32_t mark_ = 0;
  // Whether waker_ names a sleeper: beside the values, which a setter reads anyway, while
  // the waker itself lies further on.
  bool sleeping_ = false;
  std::vector<std::string> names_;
  std::vector<uint8_t> more_;  // the values past the first 64
  AnimWaker waker_;
};

// Named bools as authored: {"Bite": false, "Drink": false}.
struct AnimBools {
  AnimParams items;
};

// An animator's clips: a list read freely, and changed only through members that wake the
// animator and tell it the clips changed (see AnimWaker): assignment, a clip reached for
// writing (operator[], front, back, a mutable iterator) and the list's own edits. A
// reference to a clip is good for writing until the next frame: from then on the animator
// plays from what it kept of each clip, or passes over its ticks, and sees only writes
// that go through the list again.
class AnimClips {
 public:
  using List = std::vector<AnimClip>;
  AnimClips() = default;
  AnimClips(const AnimClips& o) : list_(o.list_) {}
  AnimClips& operator=(const AnimClips& o) { return *this = o.list_; }
  AnimClips& operator=(List list) {
    waker_.note_edit();
    list_ = std::move(list);
    return *this;
  }

  const List& list() const { return list_; }
  operator const List&() const { return list_; }
  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  const AnimClip& operator[](size_t i) const { return list_[i]; }
  List::const_iterator begin() const { return list_.begin(); }
  List::const_iterator end() const { return list_.end(); }
  const AnimClip& front() const { return list_.front(); }
  const AnimClip& back() const { return list_.back(); }

  // Every way to write goes through edit().
  List& edit() {
    waker_.note_edit();
    return list_;
  }
  AnimClip& operator[](size_t i) { return edit()[i]; }
  List::iterator begin() { return edit().begin(); }
  List::iterator end() { return edit().end(); }
  AnimClip& front() { return edit().front(); }
  AnimClip& back() { return edit().back(); }
  void push_back(AnimClip c) { edit().push_back(std::move(c)); }
  void clear() { edit().clear(); }
  void resize(size_t n) { edit().resize(n); }

 private:
  friend class Animator;
  List list_;
  AnimWaker waker_;
};

template <>
struct FieldTraits<AnimClip> : PlainFieldTraits<AnimClip> {
  static const char* name() { return "animclip"; }
  static void to_json(const AnimClip& v, Json& out, DumpContext&);
  static bool from_json(AnimClip& v, const Json& in, LoadContext&, std::string& err);
};

// As the list it holds: an array of clips.
template <>
struct FieldTraits<AnimClips> {
  using Base = FieldTraits<AnimClips::List>;
  static const char* name() { return Base::name(); }
  static void to_json(const AnimClips& v, Json& out, DumpContext& ctx) {
    Base::to_json(v.list(), out, ctx);
  }
  static bool from_json(AnimClips& v, const Json& in, LoadContext& ctx, std::string& err) {
    return Base::from_json(v.edit(), in, ctx, err);
  }
  static void copy(AnimClips& dst, const AnimClips& src, CopyContext& ctx) {
    Base::copy(dst.edit(), src.list(), ctx);
  }
};

template <>
struct FieldTraits<AnimBools> : PlainFieldTraits<AnimBools> {
  static const char* name() { return "animbools"; }
  static void to_json(const AnimBools& v, Json& out, DumpContext&);
  static bool from_json(AnimBools& v, const Json& in, LoadContext&, std::string& err);
};

// Where a parameter was found last, kept by a caller that sets or reads the same name every
// frame (one slot per name): the animator searches its list again only when the list was
// replaced since (its mark changed), or the slot was last used on another animator's list.
class AnimParamSlot {
  friend class Animator;
  int index_ = -1;
  uint32_t mark_ = 0;  // the list's mark when index_ was found; 0: never
};

// On whole cache lines (64-byte aligned, and its size a multiple of 64, so the engine's block
// store starts each on a line): all a frame reads of the animator itself, the clip list, the
// play records and the values of the bools with their mark, lies in its first two.
class alignas(64) Animator : public Component {
  ENG_COMPONENT(Animator)
 private:
  struct ClipState;
  std::vector<ClipState> state_;  // one per clip

 public:
  AnimClips clips;  // authored
  AnimBools bools;              // the parameters and their current values

  template <class V>
  void fields(V& v) {
    v("bools", bools);
    v("clips", clips);
  }

  // Unknown names are created, false.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name);
  void SetBool(std::string_view name, bool value, AnimParamSlot& slot) {
    bools.items.set(param_index(name, slot), value);
  }
  bool GetBool(std::string_view name, AnimParamSlot& slot) {
    return bools.items.value(param_index(name, slot));
  }

  // Whether the clip of that name is playing (started and not yet undone).
  bool clip_playing(const std::string& clip_name) const;
  // Targets that could not be found when a clip started, one line each.
  const std::vector<std::string>& play_problems() const { return problems_; }

  void update() override;
  void on_disable() override;

 private:
  friend class AnimWaker;
  // With nothing playing and every clip's bool clear, the animator passes over its ticks
  // (pause_updates) until a bool is set or the clips or bools are changed.
  void sleep();
  void wake();

 public:

 private:
  // All a frame reads is the record's first cache line: the track's kind, its target and,
  // for a short track, a copy of its keys' times and numbers taken when the clip started,
  // so that a frame reads neither the clip's track nor its keys.
  struct alignas(64) TrackState {
    static constexpr int kKept = 10;  // floats of keys kept in the record
    bool ok : 1 = false;              // target found when the clip started
    bool lerp : 1 = false;            // interpolates between keys (else holds each)
    uint8_t dims : 3 = 0;             // the track's dims (position, scale)
    AnimTarget target = AnimTarget::Stepped;
    uint8_t kept = 0;   // keys whose times and numbers are in `keys`; 0: read the clip's
    uint8_t nums = 0;   // numbers kept per key
    int last_key = -1;  // stepped tracks write only when the key changes
    // The object for a property, the component for a field: a live component stands on a
    // live object (an object's destruction ends its components first).
    Ref<Object> on;
    void* field = nullptr;  // inside the component
    float keys[kKept] = {};  // the kept keys' times, then each key's numbers
    const FieldType* type = nullptr;
    double saved[4] = {};  // value at the clip's start (a rotation: its quaternion)
    JsonValue saved_json;  // the same, for stepped fields
  };
  // One cache line: all a frame reads of a clip. What the frame needs of the clip itself
  // (whether it has a bool, loop, trigger, length, how many of its tracks to play) is kept
  // here, taken again on the first tick after the clips were written (see AnimWaker).
  struct alignas(64) ClipState {
    bool playing = false;
    bool finished = false;  // a once clip past its length: nothing more to write
    bool armed = true;      // a trigger clip may start: its bool was seen false since
    bool has_bool : 1 = false;
    bool loop : 1 = false;
    bool trigger : 1 = false;
    int param = -1;  // index into bools.items, -1 until looked up
    float length = 0;
    // The tracks a frame plays: the clip's when it started, fewer if they were cut since.
    uint32_t n_play = 0;
    double t = 0;
    // A loop clip's time is t less this, a whole number of lengths (see loop_time).
    double period = 0;
    // While the clip's time (within its period) stays in [quiet_from, quiet_to), every
    // track is a stepped one on the key it last wrote: the frame has nothing to write.
    float quiet_from = 0, quiet_to = -1;
    const AnimTrack* source = nullptr;  // the clip's tracks when it started
    std::unique_ptr<TrackState[]> tracks;
    uint32_t n_tracks = 0;
    uint32_t mark = 0;  // bools.items' mark when `param` was found; 0: not yet
  };
  static_assert(sizeof(ClipState) == 64);

  int param_index(std::string_view name);
  int param_index(std::string_view name, AnimParamSlot& slot) {
    return slot.mark_ == bools.items.mark() ? slot.index_ : find_again(name, slot);
  }
  [[gnu::cold, gnu::noinline]] int find_again(std::string_view name, AnimParamSlot& slot);
  // Whether the clip's bool is set; finds it again when the list changed.
  bool wants(size_t i, ClipState& s);
  [[gnu::cold, gnu::noinline]] int find_bool(const AnimClip& c, ClipState& s);
  // Takes what a frame needs of clip i again after the clips were written; true if it
  // stopped the clip, whose tracks were replaced.
  [[gnu::noinline]] bool take_clip(size_t i, ClipState& s);
  void start_clip(size_t i);
  void stop_clip(ClipState& s);
  bool play_triggered(size_t i, bool want, float dt);  // true as apply, or on a start or undo
  // True when it wrote an object's active flag or a component's enabled flag, which may
  // have switched the animator off.
  bool apply(size_t i, bool force);
  bool apply_track(const AnimClip& c, size_t k, TrackState& ts, double t, bool force,
                   float& quiet_from, float& quiet_to);
  static bool write_numbers(const TrackState& ts, Object* on, const float v[4]);
  static double loop_time(ClipState& s, float length);
  void stop_all();

  // For each clip, whether a missing target of track i was reported; read only at a start.
  std::vector<std::vector<bool>> reported_;
  std::vector<std::string> problems_;
};
static_assert(sizeof(Animator) % 64 == 0);

}  // namespace eng
