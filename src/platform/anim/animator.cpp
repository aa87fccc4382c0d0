#include "platform/anim/animator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/fields_util.h"
#include "platform/core/scene.h"

namespace eng {

namespace {

// Keys are plain values: a reference in a key would have to be resolved against a tree
// the clip does not know, so such fields are refused when the clip loads.
struct NoRefs final : LoadContext {
  bool resolve(const std::string&, bool (*)(Object*), Object* (*)(GameObject*), Object*&,
               std::string& err) override {
    err = "references cannot be animated";
    return false;
  }
};

struct NoRefDump final : DumpContext {
  Json ref_to_json(Object*) override { return nullptr; }
};

bool interpolates(AnimTarget t) {
  switch (t) {
    case AnimTarget::Position:
    case AnimTarget::Scale:
    case AnimTarget::Rotation:
    case AnimTarget::Float:
    case AnimTarget::Double:
    case AnimTarget::Vec2:
    case AnimTarget::Vec3:
    case AnimTarget::Color:
      return true;
    default:
      return false;
  }
}

bool is_number(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Parses one key's value for the track's target. `blank` holds a throw-away component of
// the track's type for the stepped fields, whose own traits check the value.
bool parse_key(AnimTrack& tr, AnimKey& k, const FieldSlot* blank_slot, std::string& err) {
  const Json& v = k.value;
  float f[4] = {0, 0, 0, 1};
  NoRefs norefs;
  LoadContext* none = &norefs;
  switch (tr.target) {
    case AnimTarget::Position:
    case AnimTarget::Scale: {
      int dims;
      if (tr.target == AnimTarget::Scale && v.is_number()) {
        f[0] = f[1] = v.get<float>();
        dims = 2;
      } else {
        if (!json_to_floats(v, f, 2, 3, err)) return false;
        dims = static_cast<int>(v.size());
      }
      if (tr.dims == 0) tr.dims = dims;
      if (dims != tr.dims)
        return err = "every key of a track needs the same number of components", false;
      break;
    }
    case AnimTarget::Rotation:
    case AnimTarget::Float:
    case AnimTarget::Double:
      if (!is_number(v)) return err = "expected a number", false;
      f[0] = v.get<float>();
      break;
    case AnimTarget::Active:
    case AnimTarget::Enabled:
      if (!v.is_boolean()) return err = "expected true or false", false;
      f[0] = v.get<bool>() ? 1.f : 0.f;
      break;
    case AnimTarget::Vec2: {
      Vec2 x;
      if (!FieldTraits<Vec2>::from_json(x, v, *none, err)) return false;
      f[0] = x.x, f[1] = x.y;
      break;
    }
    case AnimTarget::Vec3: {
      Vec3 x;
      if (!FieldTraits<Vec3>::from_json(x, v, *none, err)) return false;
      f[0] = x.x, f[1] = x.y, f[2] = x.z;
      break;
    }
    case AnimTarget::Color: {
      Color c;
      if (!FieldTraits<Color>::from_json(c, v, *none, err)) return false;
      f[0] = c.r, f[1] = c.g, f[2] = c.b, f[3] = c.a;
      break;
    }
    case AnimTarget::Stepped:
      if (!blank_slot->type->from_json(blank_slot->value, v, *none, err)) return false;
      break;
  }
  std::copy(f, f + 4, k.num);
  return true;
}

bool parse_track(AnimTrack& tr, const Json& in, std::string& err) {
  if (!in.is_object()) return err = "a track is an object", false;
  for (auto& [k, v] : in.items())
    if (k != "path" && k != "property" && k != "component" && k != "field" && k != "step" &&
        k != "keys" && k != "comment")
      return err = "unknown key \"" + k + "\"", false;
  auto str = [&](const char* key, std::string& out) {
    if (!in.contains(key)) return true;
    if (!in[key].is_string()) return err = std::string(key) + ": expected a string", false;
    out = in[key].get<std::string>();
    return true;
  };
  if (!str("path", tr.path) || !str("property", tr.property) || !str("component", tr.component) ||
      !str("field", tr.field))
    return false;
  if (in.contains("step")) {
    if (!in["step"].is_boolean()) return err = "step: expected true or false", false;
    tr.step = in["step"].get<bool>();
  }

  if (tr.path.rfind("prefab:", 0) == 0 || tr.path.find(':') != std::string::npos)
    return err =
               "path: names an object relative to the animator's (\"\", \"Bite\", "
               "\"Sprite/Tongue\"); the component goes in \"component\"",
           false;
  const bool self = tr.path.empty() || tr.path == ".";
  std::unique_ptr<Component> blank;
  FieldSlot slot{};
  if (!tr.property.empty()) {
    if (!tr.component.empty() || !tr.field.empty())
      return err = "a track animates either a \"property\" or a \"component\" field", false;
    if (tr.property == "position")
      tr.target = AnimTarget::Position;
    else if (tr.property == "scale")
      tr.target = AnimTarget::Scale;
    else if (tr.property == "rotation")
      tr.target = AnimTarget::Rotation;
    else if (tr.property == "active")
      tr.target = AnimTarget::Active;
    else
      return err = "unknown property \"" + tr.property + "\" (position, scale, rotation or active)",
             false;
  } else {
    if (tr.component.empty() || tr.field.empty())
      return err = "a track needs a \"property\", or a \"component\" and a \"field\"", false;
    ComponentFactory make = find_component_factory(tr.component);
    if (!make) return err = "unknown component type \"" + tr.component + "\"", false;
    if (tr.field == "enabled") {
      tr.target = AnimTarget::Enabled;
    } else {
      blank = make();
      if (!find_field(*blank, tr.field, slot))
        return err = tr.component + " has no field \"" + tr.field + "\"", false;
      std::string t = slot.type->name;
      if (t == "float")
        tr.target = AnimTarget::Float;
      else if (t == "double")
        tr.target = AnimTarget::Double;
      else if (t == "vec2")
        tr.target = AnimTarget::Vec2;
      else if (t == "vec3")
        tr.target = AnimTarget::Vec3;
      else if (t == "color")
        tr.target = AnimTarget::Color;
      else if (t == "ref")
        return err = tr.component + "." + tr.field + ": references cannot be animated", false;
      else
        tr.target = AnimTarget::Stepped;
    }
  }

  // Either would switch the animator off from its own clip, which then undoes itself.
  if (self && (tr.target == AnimTarget::Active ||
               (tr.target == AnimTarget::Enabled && tr.component == "Animator")))
    return err = "an animator cannot switch itself or its own object off; animate a child", false;

  if (!in.contains("keys") || !in["keys"].is_array() || in["keys"].empty())
    return err = "keys: expected an array of [time, value] pairs, at least one", false;
  tr.dims = 0;
  tr.keys.clear();
  float last = 0;
  for (size_t i = 0; i < in["keys"].size(); ++i) {
    const Json& kj = in["keys"][i];
    std::string where = "key " + std::to_string(i) + ": ";
    if (!kj.is_array() || kj.size() != 2 || !is_number(kj[0]))
      return err = where + "expected [time, value]", false;
    AnimKey k;
    k.time = kj[0].get<float>();
    if (k.time < 0) return err = where + "time below 0", false;
    if (i > 0 && k.time < last) return err = where + "keys must be in time order", false;
    last = k.time;
    k.value = kj[1];
    if (!parse_key(tr, k, blank ? &slot : nullptr, err)) return err = where + err, false;
    tr.keys.push_back(std::move(k));
  }
  return true;
}

// How many numbers a key of a track of kind t carries (dims: the track's, for a position
// or a scale); a stepped field's keys are written from their authored values.
int numbers_of(AnimTarget t, int dims) {
  switch (t) {
    case AnimTarget::Position:
    case AnimTarget::Scale: return dims;
    case AnimTarget::Vec2: return 2;
    case AnimTarget::Vec3: return 3;
    case AnimTarget::Color: return 4;
    case AnimTarget::Stepped: return 0;
    default: return 1;
  }
}

// A track's keys as the clip holds them.
struct ClipKeys {
  const std::vector<AnimKey>& keys;
  int size() const { return static_cast<int>(keys.size()); }
  float time(int i) const { return keys[i].time; }
  int nums() const { return 4; }
  float num(int i, int j) const { return keys[i].num[j]; }
};

// The copy of them a track's play record keeps: the times, then each key's M numbers.
template <int M>
struct KeptKeys {
  const float* f;
  int n;
  int size() const { return n; }
  float time(int i) const { return f[i]; }
  static constexpr int nums() { return M; }
  float num(int i, int j) const { return f[n + i * M + j]; }
};

// The track's value at clip time t into v (its first nums() numbers), and the span of time
// around t in which a stepped track keeps its key (an interpolating one empties it).
// False when a stepped track is still on the key it last wrote (`last_key`) and nothing
// forces the write.
template <class Keys>
bool sample(const Keys& keys, bool lerp, double t, bool force, int& last_key, float& quiet_from,
            float& quiet_to, float v[4]) {
  const int n = keys.size();
  int k0 = -1;  // the last key at or before t; -1 before the first
  for (int i = 0; i < n && keys.time(i) <= t; ++i) k0 = i;
  const int m = keys.nums();
  if (lerp) {
    quiet_to = -HUGE_VALF;
    if (k0 < 0 || k0 >= n - 1) {
      const int kk = k0 < 0 ? 0 : n - 1;
      for (int j = 0; j < m; ++j) v[j] = keys.num(kk, j);
      return true;
    }
    const int a = k0, b = k0 + 1;
    const float span = keys.time(b) - keys.time(a);
    const float u = span > 0 ? static_cast<float>((t - keys.time(a)) / span) : 1.f;
    for (int j = 0; j < m; ++j) v[j] = keys.num(a, j) + (keys.num(b, j) - keys.num(a, j)) * u;
    return true;
  }
  if (k0 >= 0) quiet_from = std::max(quiet_from, keys.time(k0));
  if (k0 + 1 < n) quiet_to = std::min(quiet_to, keys.time(k0 + 1));
  const int kk = std::max(k0, 0);
  if (!force && kk == last_key) return false;
  last_key = kk;
  for (int j = 0; j < m; ++j) v[j] = keys.num(kk, j);
  return true;
}

// sample() of a kept track (n keys of `nums` numbers each at f), with the count of numbers a
// constant, so that its loops over them unroll: a size or a position has two.
[[gnu::always_inline]] inline bool sample_kept(const float* f, int n, int nums, bool lerp,
                                               double t, bool force, int& last_key,
                                               float& quiet_from, float& quiet_to, float v[4]) {
  const auto with = [&]<int M>() {
    return sample(KeptKeys<M>{f, n}, lerp, t, force, last_key, quiet_from, quiet_to, v);
  };
  switch (nums) {
    case 0: return with.template operator()<0>();
    case 1: return with.template operator()<1>();
    case 2: return with.template operator()<2>();
    case 3: return with.template operator()<3>();
    default: return with.template operator()<4>();
  }
}

}  // namespace

// ---------------------------------------------------------------- field traits

void FieldTraits<AnimClip>::to_json(const AnimClip& v, Json& out, DumpContext&) {
  out = Json::object();
  out["name"] = v.name;
  out["bool"] = v.bool_name;
  out["loop"] = v.loop;
  if (v.trigger) out["trigger"] = true;
  out["length"] = v.length;
  Json tracks = Json::array();
  for (const AnimTrack& t : v.tracks) {
    Json tj = Json::object();
    tj["path"] = t.path;
    if (!t.property.empty()) {
      tj["property"] = t.property;
    } else {
      tj["component"] = t.component;
      tj["field"] = t.field;
    }
    if (t.step) tj["step"] = true;
    Json keys = Json::array();
    for (const AnimKey& k : t.keys) keys.push_back(Json::array({k.time, k.value.get()}));
    tj["keys"] = std::move(keys);
    tracks.push_back(std::move(tj));
  }
  out["tracks"] = std::move(tracks);
}

bool FieldTraits<AnimClip>::from_json(AnimClip& v, const Json& in, LoadContext&, std::string& err) {
  if (!in.is_object()) return err = "a clip is an object", false;
  AnimClip c;
  std::string label = "clip";
  if (in.contains("name")) {
    if (!in["name"].is_string()) return err = "clip name: expected a string", false;
    c.name = in["name"].get<std::string>();
    label = "clip \"" + c.name + "\"";
  }
  auto fail = [&](const std::string& why) {
    err = label + ": " + why;
    return false;
  };
  for (auto& [k, x] : in.items())
    if (k != "name" && k != "bool" && k != "loop" && k != "length" && k != "tracks" &&
        k != "trigger" && k != "comment")
      return fail("unknown key \"" + k + "\"");
  if (in.contains("bool")) {
    if (!in["bool"].is_string()) return fail("bool: expected a parameter name");
    c.bool_name = in["bool"].get<std::string>();
  }
  if (in.contains("loop")) {
    if (!in["loop"].is_boolean()) return fail("loop: expected true or false");
    c.loop = in["loop"].get<bool>();
  }
  if (in.contains("trigger")) {
    if (!in["trigger"].is_boolean()) return fail("trigger: expected true or false");
    c.trigger = in["trigger"].get<bool>();
    if (c.trigger && c.bool_name.empty()) return fail("trigger: a trigger clip needs a bool");
    if (c.trigger && c.loop) return fail("trigger: a trigger clip plays once, it cannot loop");
  }
  if (!in.contains("tracks") || !in["tracks"].is_array()) return fail("tracks: expected an array");
  float last_key = 0;
  for (size_t i = 0; i < in["tracks"].size(); ++i) {
    AnimTrack t;
    std::string terr;
    if (!parse_track(t, in["tracks"][i], terr))
      return fail("track " + std::to_string(i) + ": " + terr);
    last_key = std::max(last_key, t.keys.back().time);
    c.tracks.push_back(std::move(t));
  }
  c.length = last_key;
  if (in.contains("length")) {
    if (!is_number(in["length"]) || in["length"].get<double>() < 0)
      return fail("length: expected a number of seconds, 0 or more");
    c.length = in["length"].get<float>();
    if (last_key > c.length)
      return fail("a key at " + std::to_string(last_key) + " s lies past the length");
  }
  if (c.loop && !(c.length > 0)) return fail("a looping clip needs a length above 0");
  v = std::move(c);
  return true;
}

void FieldTraits<AnimBools>::to_json(const AnimBools& v, Json& out, DumpContext&) {
  out = Json::object();
  for (size_t i = 0; i < v.items.size(); ++i) out[v.items.name(i)] = v.items.value(i);
}

bool FieldTraits<AnimBools>::from_json(AnimBools& v, const Json& in, LoadContext&,
                                       std::string& err) {
  if (!in.is_object()) return err = "expected an object of parameter names and bools", false;
  AnimBools out;
  for (auto& [k, b] : in.items()) {
    if (!b.is_boolean()) return err = "\"" + k + "\": expected true or false", false;
    out.items.add(k, b.get<bool>());
  }
  v = std::move(out);
  return true;
}

// ---------------------------------------------------------------- parameters

namespace {
// Marks are handed out once each (a list made, copied, replaced or cleared takes the next),
// so a mark kept from one list never matches another list.
uint32_t next_mark() {
  static std::atomic<uint32_t> last{0};
  uint32_t m = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return m != 0 ? m : last.fetch_add(1, std::memory_order_relaxed) + 1;  // 0 means none
}
}  // namespace

AnimParams::AnimParams() : mark_(next_mark()) {}

AnimParams::AnimParams(const AnimParams& o)
    : bits_(o.bits_), mark_(next_mark()), names_(o.names_), more_(o.more_) {}

AnimParams& AnimParams::operator=(const AnimParams& o) {
  waker_.wake();
  if (this != &o) {
    bits_ = o.bits_;
    names_ = o.names_;
    more_ = o.more_;
  }
  renew();
  return *this;
}

AnimParams& AnimParams::operator=(std::initializer_list<Item> items) {
  waker_.wake();
  bits_ = 0;
  names_.clear();
  more_.clear();
  for (const Item& it : items) add(it.first, it.second);
  renew();
  return *this;
}

void AnimParams::renew() { mark_ = next_mark(); }

void AnimParams::clear() {
  waker_.wake();
  bits_ = 0;
  names_.clear();
  more_.clear();
  renew();
}

int AnimParams::find(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

int AnimParams::add(std::string name, bool v) {
  names_.push_back(std::move(name));
  const size_t i = names_.size() - 1;
  if (i >= 64) more_.push_back(0);
  set(i, v);
  return static_cast<int>(i);
}

int Animator::param_index(std::string_view name) {
  const int i = bools.items.find(name);
  return i >= 0 ? i : bools.items.add(std::string(name), false);
}

// A name keeps its place while the list keeps its mark (names are only appended), so a
// place found under the list's current mark is still the name's.
int Animator::find_again(std::string_view name, AnimParamSlot& slot) {
  slot.index_ = param_index(name);
  slot.mark_ = bools.items.mark();
  return slot.index_;
}

void Animator::SetBool(std::string_view name, bool value) {
  bools.items.set(param_index(name), value);
}

bool Animator::GetBool(std::string_view name) { return bools.items.value(param_index(name)); }

// Under the list's mark a name keeps its place, and the clip's bool is as it was when the
// place was found, or the clips were written since and take_clip found it again.
inline bool Animator::wants(size_t i, ClipState& s) {
  const AnimParams& list = bools.items;
  return list.value(s.mark == list.mark() ? s.param : find_bool(clips.list()[i], s));
}

// As the list stood before: the place the clip had, if that name still stands there, or a
// search (which adds the name if missing).
int Animator::find_bool(const AnimClip& c, ClipState& s) {
  const std::string& b = c.bool_name;
  const AnimParams& list = bools.items;
  if (s.param < 0 || s.param >= static_cast<int>(list.size()) || list.name(s.param) != b)
    s.param = param_index(b);
  s.mark = list.mark();
  return s.param;
}

bool Animator::take_clip(size_t i, ClipState& s) {
  const AnimClip& c = clips.list()[i];
  s.has_bool = !c.bool_name.empty();
  s.loop = c.loop;
  s.trigger = c.trigger;
  s.length = c.length;
  if (s.has_bool) find_bool(c, s);
  if (s.playing && s.source != c.tracks.data()) {  // the clip was replaced
    stop_clip(s);
    return true;
  }
  s.n_play = static_cast<uint32_t>(std::min<size_t>(c.tracks.size(), s.n_tracks));
  return false;
}

void AnimWaker::wake_sleeper() { reinterpret_cast<Animator*>(word_ & ~kEdited)->wake(); }

bool Animator::clip_playing(const std::string& clip_name) const {
  for (size_t i = 0; i < clips.size() && i < state_.size(); ++i)
    if (clips[i].name == clip_name && state_[i].playing) return true;
  return false;
}

// ---------------------------------------------------------------- playing

void Animator::update() {
  const float dt = engine().delta_time();
  if (dt <= 0) return;
  const bool resized = state_.size() != clips.size();
  if (resized) {
    // The clip list was replaced (--set, game code): undo what the old one did first.
    stop_all();
    state_.clear();
    state_.resize(clips.size());
    reported_.assign(clips.size(), {});
  }
  // The clips written since the last tick (or a new list of states): each clip is taken
  // again before it plays. A write during this tick (a track on the clips themselves) is
  // taken for the clips after it, and again in the next tick.
  bool fresh = clips.waker_.edited() || resized;
  if (fresh) clips.waker_.word_ &= ~AnimWaker::kEdited;
  const AnimClips::List& list = clips.list();
  bool idle = true;  // nothing plays, and no clip's bool is set
  for (size_t i = 0; i < list.size(); ++i) {
    ClipState& s = state_[i];
    fresh |= clips.waker_.edited();
    // Only a start, an undo or a write of an active or enabled flag can switch the
    // animator off; the engine called it switched on.
    bool switched = fresh && take_clip(i, s);
    const bool want = !s.has_bool || wants(i, s);
    if (s.trigger) {
      switched |= play_triggered(i, want, dt);
    } else if (want && !s.playing) {
      start_clip(i);
      switched = true;
    } else if (!want && s.playing) {
      stop_clip(s);
      switched = true;
    } else if (s.playing && !s.finished) {
      s.t += dt;
      switched |= apply(i, false);
    }
    if (switched && !is_active_and_enabled()) {  // a track switched the animator off
      if (fresh) clips.waker_.word_ |= AnimWaker::kEdited;  // the clips after it not yet taken
      return;
    }
    idle &= !want && !s.playing;
  }
  if (idle) sleep();
}

// Ticks that would do nothing are passed over until the clips or the bools change; a tick
// that finds nothing to do again does nothing either (a clip's bool was found in this one),
// so passing over it is exact.
void Animator::sleep() {
  clips.waker_.name_sleeper(this);
  bools.items.waker_.name_sleeper(this);
  bools.items.sleeping_ = true;
  pause_updates();
}

void Animator::wake() {
  clips.waker_.name_sleeper(nullptr);
  bools.items.waker_.name_sleeper(nullptr);
  bools.items.sleeping_ = false;
  resume_updates();
}

// A trigger clip starts when its bool is seen true after having been seen false (or for
// the first time), then plays to its length whatever the bool does, and undoes itself.
bool Animator::play_triggered(size_t i, bool want, float dt) {
  ClipState& s = state_[i];
  if (!want) s.armed = true;
  if (want && s.armed && !s.playing) {
    s.armed = false;
    start_clip(i);
    return true;
  }
  if (!s.playing) return false;
  s.t += dt;
  if (s.t < s.length) return apply(i, false);
  stop_clip(s);
  return true;
}

void Animator::on_disable() { stop_all(); }

void Animator::stop_all() {
  for (ClipState& s : state_)
    if (s.playing) stop_clip(s);
}

void Animator::start_clip(size_t i) {
  const AnimClip& c = clips.list()[i];
  ClipState& s = state_[i];
  s.playing = true;
  s.finished = false;
  s.t = 0;
  s.period = 0;
  s.source = c.tracks.data();
  s.tracks.reset(new TrackState[c.tracks.size()]);
  s.n_tracks = static_cast<uint32_t>(c.tracks.size());
  s.n_play = s.n_tracks;
  std::vector<bool>& reported = reported_[i];
  reported.resize(c.tracks.size(), false);
  GameObject* base = &game_object();
  for (size_t k = 0; k < c.tracks.size(); ++k) {
    const AnimTrack& tr = c.tracks[k];
    TrackState& ts = s.tracks[k];
    std::string err;
    Object* o = resolve_path(engine(), engine().roots(), base, tr.path, &accepts_object<GameObject>,
                             &pick_on<GameObject>, err);
    auto* go = dynamic_cast<GameObject*>(o);
    if (o && !go) err = "\"" + tr.path + "\" is not an object";
    Component* comp = nullptr;
    if (go && tr.property.empty()) {
      comp = go->get_component_by_type(tr.component);
      if (!comp) {
        err = "\"" + tr.path + "\" has no " + tr.component;
      } else if (tr.target != AnimTarget::Enabled) {
        FieldSlot slot;
        if (find_field(*comp, tr.field, slot)) {
          ts.field = slot.value;
          ts.type = slot.type;
        } else {
          err = tr.component + " has no field \"" + tr.field + "\"";
          comp = nullptr;
        }
      }
    }
    if (!go || (tr.property.empty() && !comp)) {
      if (!reported[k]) {
        reported[k] = true;
        std::string line = "Animator on " + Engine::path_of(base) + ": clip \"" + c.name +
                           "\" track " + std::to_string(k) + ": " + err + "; track skipped";
        std::cerr << line << "\n";
        problems_.push_back(std::move(line));
      }
      continue;
    }
    ts.ok = true;
    ts.target = tr.target;
    ts.lerp = interpolates(tr.target) && !tr.step;
    ts.dims = static_cast<uint8_t>(tr.dims);
    ts.on = tr.property.empty() ? static_cast<Object*>(comp) : go;
    // A short track's keys go into the record, which a frame then reads alone.
    const size_t nums = numbers_of(tr.target, tr.dims);
    if (tr.keys.size() * (1 + nums) <= TrackState::kKept) {
      const size_t n = tr.keys.size();
      ts.kept = static_cast<uint8_t>(n);
      ts.nums = static_cast<uint8_t>(nums);
      for (size_t i = 0; i < n; ++i) {
        ts.keys[i] = tr.keys[i].time;
        std::copy(tr.keys[i].num, tr.keys[i].num + nums, ts.keys + n + i * nums);
      }
    }
    switch (tr.target) {
      case AnimTarget::Position: {
        Vec3 p = go->local_position();
        ts.saved[0] = p.x, ts.saved[1] = p.y, ts.saved[2] = p.z;
        break;
      }
      case AnimTarget::Scale: {
        Vec3 p = go->local_scale();
        ts.saved[0] = p.x, ts.saved[1] = p.y, ts.saved[2] = p.z;
        break;
      }
      case AnimTarget::Rotation: {
        Quat q = go->local_rotation();
        ts.saved[0] = q.x, ts.saved[1] = q.y, ts.saved[2] = q.z, ts.saved[3] = q.w;
        break;
      }
      case AnimTarget::Active:
        ts.saved[0] = go->active_self();
        break;
      case AnimTarget::Enabled:
        ts.saved[0] = comp->enabled();
        break;
      case AnimTarget::Float:
        ts.saved[0] = *static_cast<float*>(ts.field);
        break;
      case AnimTarget::Double:
        ts.saved[0] = *static_cast<double*>(ts.field);
        break;
      case AnimTarget::Vec2: {
        auto* p = static_cast<Vec2*>(ts.field);
        ts.saved[0] = p->x, ts.saved[1] = p->y;
        break;
      }
      case AnimTarget::Vec3: {
        auto* p = static_cast<Vec3*>(ts.field);
        ts.saved[0] = p->x, ts.saved[1] = p->y, ts.saved[2] = p->z;
        break;
      }
      case AnimTarget::Color: {
        auto* p = static_cast<Color*>(ts.field);
        ts.saved[0] = p->r, ts.saved[1] = p->g, ts.saved[2] = p->b, ts.saved[3] = p->a;
        break;
      }
      case AnimTarget::Stepped: {
        NoRefDump d;
        ts.type->to_json(ts.field, ts.saved_json.get(), d);
        break;
      }
    }
  }
  apply(i, true);
}

namespace {
// A component's field of numbers, which a track writes in place.
bool is_field_number(AnimTarget t) { return t >= AnimTarget::Float && t <= AnimTarget::Color; }

// Writes the numbers of a component-field track into its field: the clip's values (floats)
// while it plays and the saved ones (doubles) when it stops go through the same place.
template <class T>
void write_component_value(AnimTarget t, Component* comp, void* field, const T* v) {
  auto f = [&](int j) { return static_cast<float>(v[j]); };
  switch (t) {
    case AnimTarget::Enabled: comp->set_enabled(v[0] != 0); break;
    case AnimTarget::Float: *static_cast<float*>(field) = f(0); break;
    case AnimTarget::Double: *static_cast<double*>(field) = static_cast<double>(v[0]); break;
    case AnimTarget::Vec2: *static_cast<Vec2*>(field) = {f(0), f(1)}; break;
    case AnimTarget::Vec3: *static_cast<Vec3*>(field) = {f(0), f(1), f(2)}; break;
    case AnimTarget::Color: *static_cast<Color*>(field) = {f(0), f(1), f(2), f(3)}; break;
    default: break;
  }
}
}  // namespace

bool Animator::apply(size_t i, bool force) {
  const AnimClip& c = clips.list()[i];
  ClipState& s = state_[i];
  double t = s.t;
  if (s.loop) {
    t = loop_time(s, s.length);
  } else if (t >= s.length) {
    t = s.length;
    s.finished = true;
  }
  if (!force && t >= s.quiet_from && t < s.quiet_to) return false;
  bool switched = false;
  // The span of clip time around t in which no track would write: stepped tracks keep
  // their key between two key times; a track that interpolates writes every frame.
  float quiet_from = -HUGE_VALF, quiet_to = HUGE_VALF;
  const size_t n = s.n_play;
  for (size_t k = 0; k < n; ++k) {
    TrackState& ts = s.tracks[k];
    if (!ts.ok) continue;
    if (!ts.kept || !ts.lerp) {
      switched |= apply_track(c, k, ts, t, force, quiet_from, quiet_to);
      continue;
    }
    // The usual playing track (a size's pulse): its keys in its record, a value each frame.
    Object* on = ts.on.get();
    if (!on) {
      ts.ok = false;  // destroyed while the clip played
      continue;
    }
    float v[4] = {};
    sample_kept(ts.keys, ts.kept, ts.nums, true, t, force, ts.last_key, quiet_from, quiet_to, v);
    if (is_field_number(ts.target))
      write_component_value(ts.target, static_cast<Component*>(on), ts.field, v);
    else
      switched |= write_numbers(ts, on, v);
  }
  s.quiet_from = quiet_from;
  s.quiet_to = quiet_to;
  return switched;
}

// A track that steps, or whose keys are read from the clip.
bool Animator::apply_track(const AnimClip& c, size_t k, TrackState& ts, double t, bool force,
                           float& quiet_from, float& quiet_to) {
  // The clip's own track, read only when its keys are not kept or a stepped field's
  // value is written. A clip list replaced while playing (same length) may put another
  // kind of track in this place; never write one kind of value into another's field.
  const AnimTrack* tr = nullptr;
  if (!ts.kept) {
    tr = &c.tracks[k];
    if (tr->target != ts.target) return false;
  }
  Object* on = ts.on.get();
  if (!on) {
    ts.ok = false;  // destroyed while the clip played
    return false;
  }
  float v[4] = {};
  const bool write =
      ts.kept ? sample_kept(ts.keys, ts.kept, ts.nums, ts.lerp, t, force, ts.last_key,
                            quiet_from, quiet_to, v)
              : sample(ClipKeys{tr->keys}, ts.lerp, t, force, ts.last_key, quiet_from, quiet_to,
                       v);
  if (!write) return false;
  if (ts.target != AnimTarget::Stepped) return write_numbers(ts, on, v);
  if (!tr) tr = &c.tracks[k];
  if (tr->target != ts.target || ts.last_key >= static_cast<int>(tr->keys.size())) return false;
  NoRefs ctx;
  std::string err;
  ts.type->from_json(ts.field, tr->keys[ts.last_key].value, ctx, err);
  return false;
}

// Writes a track's numbers to its target, of any kind but a stepped field. True when it
// wrote an object's active flag or a component's enabled flag, which may have switched the
// animator off.
bool Animator::write_numbers(const TrackState& ts, Object* on, const float v[4]) {
  const bool on_component = ts.target >= AnimTarget::Enabled;
  GameObject* go = on_component ? nullptr : static_cast<GameObject*>(on);
  Component* comp = on_component ? static_cast<Component*>(on) : nullptr;
  switch (ts.target) {
    case AnimTarget::Position:
    case AnimTarget::Scale: {
      Vec3 p{v[0], v[1], ts.dims == 3 ? v[2] : static_cast<float>(ts.saved[2])};
      if (ts.target == AnimTarget::Position)
        go->set_local_position(p);
      else
        go->set_local_scale(p);
      return false;
    }
    case AnimTarget::Rotation: {
      Quat q{static_cast<float>(ts.saved[0]), static_cast<float>(ts.saved[1]),
             static_cast<float>(ts.saved[2]), static_cast<float>(ts.saved[3])};
      Vec3 e = q.euler_angles();
      go->set_local_rotation(Quat::euler(e.x, e.y, v[0]));
      return false;
    }
    case AnimTarget::Active:
      go->set_active(v[0] != 0);
      return true;
    case AnimTarget::Enabled:
      write_component_value(ts.target, comp, ts.field, v);
      return true;
    case AnimTarget::Float:
    case AnimTarget::Double:
    case AnimTarget::Vec2:
    case AnimTarget::Vec3:
    case AnimTarget::Color:
      write_component_value(ts.target, comp, ts.field, v);
      return false;
    case AnimTarget::Stepped:
      return false;
  }
  return false;
}

// std::fmod(s.t, length), the time within a loop, without fmod's long division on most
// frames: the time only grows while the clip plays, so it usually lies in the period it
// was last found in. That period starts at a whole number of lengths, m x length, which is
// exact in a double while m < 2^28 (a float length has 24 significant bits); then
// s.t - period is exactly the remainder whenever it lies in [0, length).
double Animator::loop_time(ClipState& s, float length) {
  const double len = length;
  const double d = s.t - s.period;
  if (d >= 0 && d < len) return d;
  const double r = std::fmod(s.t, len);
  s.period = s.t < len * 268435456.0 ? s.t - r : HUGE_VAL;
  return r;
}

void Animator::stop_clip(ClipState& s) {
  s.playing = false;
  s.finished = false;
  // Last track first, so two tracks on one value leave the value from before the clip.
  for (size_t k = s.n_tracks; k-- > 0;) {
    TrackState& ts = s.tracks[k];
    if (!ts.ok) continue;
    Object* on = ts.on.get();
    if (!on) continue;  // destroyed meanwhile
    const bool on_component = ts.target >= AnimTarget::Enabled;
    GameObject* go = on_component ? nullptr : static_cast<GameObject*>(on);
    Component* comp = on_component ? static_cast<Component*>(on) : nullptr;
    auto f = [&](int j) { return static_cast<float>(ts.saved[j]); };
    switch (ts.target) {
      case AnimTarget::Position:
        go->set_local_position({f(0), f(1), f(2)});
        break;
      case AnimTarget::Scale:
        go->set_local_scale({f(0), f(1), f(2)});
        break;
      case AnimTarget::Rotation:
        go->set_local_rotation(Quat{f(0), f(1), f(2), f(3)});
        break;
      case AnimTarget::Active:
        go->set_active(ts.saved[0] != 0);
        break;
      case AnimTarget::Enabled:
      case AnimTarget::Float:
      case AnimTarget::Double:
      case AnimTarget::Vec2:
      case AnimTarget::Vec3:
      case AnimTarget::Color:
        write_component_value(ts.target, comp, ts.field, ts.saved);
        break;
      case AnimTarget::Stepped: {
        NoRefs ctx;
        std::string err;
        ts.type->from_json(ts.field, ts.saved_json, ctx, err);
        break;
      }
    }
  }
  s.tracks.reset();
  s.n_tracks = 0;
  s.n_play = 0;
}

ENG_REGISTER_COMPONENT(Animator);

}  // namespace eng
