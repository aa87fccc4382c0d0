/*
 * Turns the live scene into ordered JSON, digests that JSON, and writes single values back from
 * text. For reading, dump_state walks the object tree, dump_object lists each live component's
 * fields, and state_hash takes the same dump, strips some screen positions and hashes its text, so
 * changing the dump's shape changes the digest too. For writing, apply_assignment splits the text,
 * apply_set picks the targets, and set_object_prop or set_field converts, checks and stores the
 * value. An empty string from apply_set means success.
 */
#include "platform/core/state.h"

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/fields_util.h"
#include "platform/core/scene.h"

namespace eng {

namespace {

struct PathDump final : DumpContext {
  Json ref_to_json(Object* o) override { return path_json(o); }
};

using OJson = nlohmann::ordered_json;

// Rebuilds the value recursively in the order-keeping type. Signed, unsigned and floating numbers
// are copied as their own types: 2^53 + 1 sent through a double would come back as 2^53.
OJson ordered(const Json& j) {
  if (j.is_object()) {
    OJson o = OJson::object();
    for (auto& [k, v] : j.items()) o[k] = ordered(v);
    return o;
  }
  if (j.is_array()) {
    OJson a = OJson::array();
    for (auto& v : j) a.push_back(ordered(v));
    return a;
  }
  switch (j.type()) {
    case Json::value_t::boolean:
      return j.get<bool>();
    case Json::value_t::number_integer:
      return j.get<int64_t>();
    case Json::value_t::number_unsigned:
      return j.get<uint64_t>();
    case Json::value_t::number_float:
      return j.get<double>();
    case Json::value_t::string:
      return j.get<std::string>();
    default:
      return nullptr;
  }
}

OJson dump_object(GameObject* g, PathDump& ctx) {
  OJson j;
  j["path"] = Engine::path_of(g);
  j["name"] = g->name();
  j["tag"] = g->tag();
  j["active"] = g->active_self();
  Vec3 p = g->position();
  j["position"] = {p.x, p.y, p.z};
  j["rotation"] = g->euler_angles().z;
  Vec3 s = g->local_scale();
  j["scale"] = {s.x, s.y, s.z};
  OJson comps = OJson::array();
  for (auto& c : g->components()) {
    // A dead component can still be in the list, so it is skipped here.
    if (!c->alive()) continue;
    OJson cj;
    cj["type"] = c->type_name();
    cj["enabled"] = c->enabled();
    for (auto& f : list_fields(*c)) {
      Json v;
      f.type->to_json(f.value, v, ctx);
      cj[f.name] = ordered(v);
    }
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  return j;
}

}  // namespace

OJson dump_state(Engine& e) {
  OJson out;
  out["scene"] = e.scene_name();
  out["frame"] = e.frame();
  out["time"] = e.time();
  OJson objs = OJson::array();
  PathDump ctx;
  // Parents are pushed before their children, which state_hash relies on. A dead object ends the
  // walk for its whole subtree; an inactive one does not.
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    if (!g->alive()) return;
    objs.push_back(dump_object(g, ctx));
    for (GameObject* c : g->children()) walk(c);
  };
  for (GameObject* r : e.roots()) walk(r);
  out["objects"] = std::move(objs);
  return out;
}

std::string apply_assignment(Engine& e, const std::string& assignment) {
  // The first '=' splits, so the value may hold more of them: "T.f=a=b" assigns "a=b".
  size_t eq = assignment.find('=');
  if (eq == std::string::npos) return "expected SELECTOR.FIELD=VALUE, got \"" + assignment + "\"";
  return apply_set(e, assignment.substr(0, eq), assignment.substr(eq + 1));
}

namespace {

struct SetCtx final : LoadContext {
  Engine& e;
  GameObject* base;
  SetCtx(Engine& e, GameObject* b) : e(e), base(b) {}
  bool resolve(const std::string& path, bool (*accepts)(Object*), Object* (*pick)(GameObject*),
               Object*& out, std::string& err) override {
    out = resolve_path(e, e.roots(), base, path, accepts, pick, err);
    return out != nullptr;
  }
};

// Returns an empty string when the property was set, "?" when the field is not an object property,
// else the reason. apply_set tests for "?" to go on to the components, so no real error may be
// that text.
std::string set_object_prop(GameObject* g, const std::string& field, const Json& v) {
  std::string err;
  if (!numbers_fit(v, err)) return field + ": " + err;
  float f[3] = {0, 0, 0};
  if (field == "position") {
    // Two numbers are enough: "3,4" on an object at z 5 gives (3, 4, 5). For scale the preset z is
    // 1 instead.
    f[2] = g->position().z;
    if (!json_to_floats(v, f, 2, 3, err)) return "position: " + err;
    g->set_position({f[0], f[1], f[2]});
  } else if (field == "rotation") {
    if (!v.is_number()) return "rotation: expected degrees about z";
    g->set_rotation(Quat::z_rotation(v.get<float>()));
  } else if (field == "scale") {
    f[2] = 1;
    if (!json_to_floats(v, f, 2, 3, err)) return "scale: " + err;
    g->set_local_scale({f[0], f[1], f[2]});
  } else if (field == "active") {
    if (!v.is_boolean()) return "active: expected true or false";
    g->set_active(v.get<bool>());
  } else {
    return "?";
  }
  return {};
}

std::string set_field(Engine& e, Component* c, const std::string& field, const std::string& text) {
  // Handled before the field lookup because it goes through set_enabled, not a field slot.
  if (field == "enabled") {
    Json v = value_text_to_json(text);
    if (!v.is_boolean()) return "enabled: expected true or false";
    c->set_enabled(v.get<bool>());
    return {};
  }
  FieldSlot slot;
  if (!find_field(*c, field, slot))
    return std::string(c->type_name()) + " has no field \"" + field + "\"";
  // Relative references in the value are resolved from the object that carries this component.
  SetCtx ctx(e, c->game_object_ptr());
  std::string err;
  const Json value = value_text_to_json(text);
  const std::string where = std::string(c->type_name()) + "." + field + ": ";
  if (!numbers_fit(value, err)) return where + err;
  // The retry gets its own error string, so the reason returned is the one about the parsed value.
  // With text "42", a string field refuses the number 42 and then takes "42".
  std::string err2;
  // A text that happens to parse as a number may still be meant as a string.
  if (!slot.type->from_json(slot.value, value, ctx, err) &&
      !slot.type->from_json(slot.value, Json(text), ctx, err2))
    return where + err;
  // The same checks as a load: a value the rules cannot work with stops the run.
  std::vector<std::string> problems;
  // The value is already stored when this runs; a problem is reported, not rolled back.
  c->validate(problems);
  if (!problems.empty()) return std::string(c->type_name()) + ": " + problems.front();
  return {};
}

}  // namespace

std::string apply_set(Engine& e, const std::string& target, const std::string& value) {
  e.note_watched_change();  // whatever it assigns, a watcher looks again
  size_t dot = target.rfind('.');
  // Refuses "hp", ".hp" and "A."; the selector is therefore not empty when its first character is
  // read below.
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
    return "expected SELECTOR.FIELD, got \"" + target + "\"";
  std::string selector = target.substr(0, dot), field = target.substr(dot + 1);
  if (selector[0] == '/') {
    std::string objpath = selector, type;
    // "/A/B:T" splits into the object "/A/B" and the type "T". Without a type, object properties
    // win over component fields of the same name; naming the type reaches the field.
    size_t colon = selector.rfind(':');
    if (colon != std::string::npos) {
      objpath = selector.substr(0, colon);
      type = selector.substr(colon + 1);
    }
    GameObject* g = e.find(objpath);
    if (!g) return "no object at \"" + objpath + "\"";
    if (type.empty()) {
      std::string r = set_object_prop(g, field, value_text_to_json(value));
      if (r != "?") return r;
      // Otherwise the first component that has the field.
      for (auto& c : g->components()) {
        FieldSlot slot;
        if (c->alive() && (find_field(*c, field, slot))) return set_field(e, c.get(), field, value);
      }
      return "\"" + objpath + "\" has no field \"" + field + "\"";
    }
    Component* c = g->get_component_by_type(type);
    if (!c) return "\"" + objpath + "\" has no component " + type;
    return set_field(e, c, field, value);
  }
  auto comps = e.components_of_type(selector);
  if (comps.empty()) return "no live component of type \"" + selector + "\"";
  for (Component* c : comps) {
    std::string r;
    if (field == "position" || field == "rotation" || field == "scale" || field == "active")
      r = set_object_prop(c->game_object_ptr(), field, value_text_to_json(value));
    else
      r = set_field(e, c, field, value);
    // The first failure ends the loop, and components set before it keep their new value.
    if (!r.empty()) return r;
  }
  return {};
}

namespace {

// FNV-1a: small, fast enough for a digest taken every few frames, and the same on every
// machine, which std::hash does not promise.
struct Fnv {
  uint64_t h = 14695981039346656037ull;
  void add(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void add(std::string_view s) {
    add(s.data(), s.size());
    // The zero byte marks where a string ends; without it "ab", "c" and "a", "bc" would hash
    // alike.
    add("\0", 1);
  }
  template <class T>
  void add_value(T v) {
    // Hashes the raw bytes, so T must be a plain value without padding.
    add(&v, sizeof v);
  }
};

}  // namespace

uint64_t state_hash(Engine& e) {
  Fnv f;
  nlohmann::ordered_json state = dump_state(e);
  // Where a canvas and its elements sit on the screen is laid out when a picture is drawn,
  // so it differs between a window and a headless run of the same game: leave it out.
  std::vector<std::string> canvases;  // paths, parents before their children
  // One pass is enough because parents come first. With a canvas at "/UI", "/UI/Bar" loses its
  // position too, while "/UIRoot" keeps it: the character after the prefix must be '/'.
  for (auto& o : state["objects"]) {
    const std::string path = o["path"].get<std::string>();
    bool under = false;
    for (const std::string& c : canvases)
      under |= path == c || (path.size() > c.size() && path.compare(0, c.size(), c) == 0 && path[c.size()] == '/');
    for (auto& c : o["components"]) under |= c["type"] == "Canvas";
    if (!under) continue;
    o.erase("position");
    canvases.push_back(path);
  }
  f.add(state.dump());
  // Routines, the random generator and the time scale are not in the dump, so they are added
  // separately, in a fixed order.
  for (const Engine::RoutineView& r : e.live_routines()) {
    f.add(Engine::path_of(&r.owner->game_object()));
    f.add(r.owner->type_name());
    f.add(r.name);
    f.add_value(r.wake_time);
    f.add_value(r.wake_frame);
  }
  f.add(e.random_state());
  f.add_value(e.time_scale());
  return f.h;
}

std::string hash_text(uint64_t h) {
  // Sixteen digits and the closing zero. Short values are padded: 255 gives "00000000000000ff".
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace eng
