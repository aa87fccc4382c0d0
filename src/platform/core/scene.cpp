// Scene and prefab loading, instantiate, and reference paths.
#include "platform/core/scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/core/fields_util.h"
#include "platform/storage/files.h"

namespace eng {

namespace {

// Scenes and prefabs are read like every other outside file: a regular file only (a FIFO
// in its place must not stall the game), of bounded size.
bool read_text(const std::filesystem::path& p, std::string& out, std::string& err) {
  // The size limit is passed to the reader, and the whole file is held in memory before it becomes
  // text.
  std::vector<uint8_t> bytes;
  switch (storage::read_file(p, bytes, err, kMaxSceneBytes)) {
    case storage::ReadResult::ok:
      out.assign(bytes.begin(), bytes.end());
      return true;
    case storage::ReadResult::missing:
      err = "no such file";
      return false;
    default:
      // Puts the reader's own reason behind a fixed prefix, so err must still hold that reason
      // here.
      err = "cannot be read: " + err;
      return false;
  }
}

// An index past any sibling count ("#99999999999") finds nothing rather than overflowing.
void split_index(std::string_view seg, std::string_view& name, size_t& index) {
  // "Crate#2" splits into "Crate" and 2, while "Crate" alone means index 0. If what follows the
  // last '#' is not all digits, the whole segment is taken as the name, so "Room#B" stays one
  // name.
  name = seg;
  index = 0;
  size_t hash = seg.rfind('#');
  if (hash == std::string_view::npos) return;
  std::string_view num = seg.substr(hash + 1);
  if (num.empty() ||
      !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  name = seg.substr(0, hash);
  auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), index);
  // On overflow from_chars leaves index at 0, which would wrongly pick the first sibling.
  if (ec != std::errc()) index = SIZE_MAX;
}

// Finds the n-th living object of that name in list order. Dead objects are not counted, so
// "Crate#1" is the second Crate still alive, and the same path can lead elsewhere after one is
// destroyed.
GameObject* child_named(const std::vector<GameObject*>& level, std::string_view seg) {
  std::string_view name;
  size_t want;
  split_index(seg, name, want);
  size_t seen = 0;
  for (GameObject* o : level) {
    if (!o->alive() || o->name() != name) continue;
    if (seen++ == want) return o;
  }
  return nullptr;
}

}  // namespace

// Walks an absolute path from the given roots down, one level of children per segment. Empty
// segments are skipped, so "/A//B" equals "/A/B", and "/" alone gives null because it names no
// object.
GameObject* find_in(const std::vector<GameObject*>& roots, std::string_view path) {
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  const std::vector<GameObject*>* level = &roots;
  GameObject* cur = nullptr;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty()) continue;
    cur = child_named(*level, seg);
    if (!cur) return nullptr;
    level = &cur->children();
  }
  return cur;
}

// Turns a written reference into the object or component a field wants. A path is "prefab:NAME",
// an absolute "/A/B", or one relative to base such as "../Gun", and the last two may end in
// ":Type". The caller's accepts() says what the field can hold, and pick() looks for something
// suitable on the object found. On failure the result is null and err says why.
Object* resolve_path(Engine& e, const std::vector<GameObject*>& roots, GameObject* base,
                     const std::string& path, bool (*accepts)(Object*),
                     Object* (*pick)(GameObject*), std::string& err) {
  GameObject* go = nullptr;
  std::string type;
  if (path.rfind("prefab:", 0) == 0) {
    // The template is loaded here if it is not yet known, so resolving one reference can build
    // another prefab; its faults become this reference's error instead of leaving as an exception.
    try {
      go = e.prefab(path.substr(7));
    } catch (const SceneError& ex) {
      err = ex.what();
      return nullptr;
    }
  } else {
    std::string objpath = path;
    // The last colon splits object from type. In ":Body" the object part is empty, which leaves
    // the walk at base and asks for a component on that same object.
    size_t colon = path.rfind(':');
    if (colon != std::string::npos) {
      objpath = path.substr(0, colon);
      type = path.substr(colon + 1);
    }
    if (!objpath.empty() && objpath[0] == '/') {
      go = find_in(roots, objpath);
    } else {
      go = base;
      std::string_view rest = objpath;
      while (go && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        // Going up from an object without a parent gives null, which ends the loop and is reported
        // below like a name that was not found.
        go = seg == ".." ? go->parent() : child_named(go->children(), seg);
      }
    }
    if (!go) {
      err = "reference \"" + path + "\" leads to no object";
      return nullptr;
    }
  }
  // A type written in the path is binding: if that component is absent or does not fit, the
  // reference fails without trying another.
  if (!type.empty()) {
    Component* c = go->get_component_by_type(type);
    if (!c) {
      err = "reference \"" + path + "\": the object has no " + type;
      return nullptr;
    }
    if (!accepts(c)) {
      err = "reference \"" + path + "\": a " + type + " does not fit this field";
      return nullptr;
    }
    return c;
  }
  // The object itself comes first, so a field that can hold a GameObject gets it before its
  // components are considered.
  if (accepts(go)) return go;
  if (Object* o = pick(go)) return o;
  err = "reference \"" + path + "\": the object has no component that fits this field";
  return nullptr;
}

namespace {

// Reads and parses one scene or prefab file; on a fault err is the reason (without the
// file name, which the caller puts first).
bool read_document(const std::filesystem::path& full, Json& doc, std::string& err) {
  std::string text;
  if (!read_text(full, text, err)) return false;
  // Parses without exceptions: a syntax error gives a discarded value, which is tested next.
  doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    // Parse again for the library's account of where it went wrong.
    try {
      const Json again = Json::parse(text);
      static_cast<void>(again);
    } catch (const Json::parse_error& ex) {
      err = std::string("not valid JSON: ") + ex.what();
      return false;
    }
    err = "not valid JSON";
    return false;
  }
  // Done before the document is handed on, because building the tree recurses once per level of
  // children.
  if (!json_depth_ok(doc, kMaxJsonDepth)) {
    err = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    return false;
  }
  return true;
}

// The keys of an object entry that read_transform takes.
bool is_transform_key(std::string_view k) {
  return k == "position" || k == "rotation" || k == "scale" || k == "active" || k == "tag" ||
         k == "name";
}

// A value of the wrong type counts as absent and is not reported here.
std::string string_or(const Json& j, const char* key, const std::string& otherwise) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : otherwise;
}

}  // namespace

// Refuses numbers that a field could not hold, walking nested arrays and objects with its own
// stack instead of recursion. Negative integers need no test, since the library already stores
// them as int64.
bool numbers_fit(const Json& j, std::string& err) {
  std::vector<const Json*> todo{&j};
  while (!todo.empty()) {
    const Json* v = todo.back();
    todo.pop_back();
    if (v->is_structured()) {
      for (const Json& c : *v) todo.push_back(&c);
    } else if (v->is_number_unsigned()) {
      // The comma expression sets err and then returns false, a form used again below.
      if (v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return err = "the number " + v->dump() + " is out of range", false;
    } else if (v->is_number_float()) {
      double d = v->get<double>();
      // Fields and transforms are stored as float, so 1e39, a valid double, is refused, while 3e38
      // passes.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return err = "the number " + v->dump() + " is out of range", false;
    }
  }
  return true;
}

bool json_depth_ok(const Json& j, size_t max_depth) {
  // Iterative on purpose: the point is to refuse documents that recursion would choke on.
  std::vector<std::pair<const Json*, size_t>> todo{{&j, 1}};
  while (!todo.empty()) {
    auto [v, depth] = todo.back();
    todo.pop_back();
    if (!v->is_structured()) continue;
    // The outermost array or object is level 1, and plain values add no level. [[1]] reaches level
    // 2, so a max_depth of 1 refuses it.
    if (depth > max_depth) return false;
    for (const Json& c : *v) todo.emplace_back(&c, depth + 1);
  }
  return true;
}

// Writes a reference as text in the style resolve_path() reads. A null or dead object becomes JSON
// null, and a component is its object's path plus ":" and its type name.
Json path_json(Object* o) {
  if (!o || !o->alive()) return nullptr;
  auto obj_path = [](GameObject* g) -> std::string {
    GameObject* r = g->root();
    if (r->is_template()) {
      // Inside a template: "prefab:NAME" for its root, a relative path below it.
      std::string p = "prefab:" + r->name();
      if (g != r) {
        std::string rel = Engine::path_of(g);
        // Cuts the root's own name off the path, since "prefab:NAME" already stands for it:
        // "/Enemy/Gun/Tip" leaves "/Gun/Tip", giving "prefab:Enemy/Gun/Tip".
        p += rel.substr(rel.find('/', 1));
      }
      return p;
    }
    return Engine::path_of(g);
  };
  if (auto* g = dynamic_cast<GameObject*>(o)) return obj_path(g);
  if (auto* c = dynamic_cast<Component*>(o))
    return obj_path(c->game_object_ptr()) + ":" + c->type_name();
  return nullptr;
}

// Reads loosely typed text in three attempts: as JSON, as a comma list of numbers, then as a plain
// string. "true" becomes a boolean, "1, 2" becomes [1, 2], and "left" or "1,left" stays a string.
Json value_text_to_json(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_discarded()) return j;
  if (text.find(',') != std::string::npos) {
    Json arr = Json::array();
    std::stringstream ss(text);
    std::string part;
    bool ok = true;
    while (std::getline(ss, part, ',')) {
      Json n = Json::parse(part, nullptr, false);
      if (n.is_discarded() || !n.is_number()) {
        ok = false;
        break;
      }
      arr.push_back(n);
    }
    if (ok) return arr;
  }
  return Json(text);
}

// ------------------------------------------------------------------ the builder

class SceneBuilder {
 public:
  // Builds a tree beside the running scene in two passes. build_roots() or build_prefab_root()
  // creates the objects and records the field values; apply_fields() then sets and validates them.
  // Faults gather in errors instead of throwing, so one run can report many. The caller checks
  // errors between the passes and calls discard() if there are any.
  SceneBuilder(Engine& e, bool as_template) : e_(e), template_(as_template) {}

  std::vector<std::string> errors;
  // The finished top-level objects. They are not attached to the engine's scene until the caller
  // does so.
  std::vector<GameObject*> roots;

  void build_roots(const Json& doc, const std::string& file) {
    if (!json_depth_ok(doc, kMaxJsonDepth)) {
      fail(file, "", "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
      return;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      fail(file, "", "a scene is an object with an \"objects\" array");
      return;
    }
    // An unknown key is a fault, but building goes on so that faults further down are reported in
    // the same run.
    for (auto& [k, v] : doc.items())
      if (k != "objects" && k != "name" && k != "comment")
        fail(file, "", "unknown key \"" + k + "\"");
    for (const Json& o : doc["objects"])
      if (GameObject* g = build(o, nullptr, file, "")) roots.push_back(g);
  }

  // Builds the tree of a template. The name is on the stack while its file is read, which both
  // catches a prefab that contains itself and marks the recorded fields as written in a prefab.
  GameObject* build_prefab_root(const std::string& name) {
    std::string file = "scenes/prefabs/" + name + ".json";
    Json doc;
    if (!load_json(file, doc)) return nullptr;
    stack_.push_back(name);
    GameObject* g = build(doc, nullptr, file, "");
    stack_.pop_back();
    if (g) {
      // Whatever name the file gives, the root takes the prefab's own, because path_json() writes
      // "prefab:" followed by the root's name.
      g->set_name(name);
      roots.push_back(g);
    }
    return g;
  }

  // Pass 2: every field gets its final value once the whole tree exists, so
  // references may point anywhere in it.
  void apply_fields(const std::vector<GameObject*>& extra_roots) {
    // New roots come before the extra ones, so an absolute path matching both finds the new object
    // first.
    std::vector<GameObject*> all_roots = roots;
    all_roots.insert(all_roots.end(), extra_roots.begin(), extra_roots.end());
    for (Pending& p : pending_) {
      FieldSlot slot;
      if (!find_field(*p.comp, p.field, slot)) continue;  // checked when recorded
      // Relative paths start at the object that owns the component, so the context is made anew
      // for every field.
      Ctx ctx(e_, all_roots, p.comp->game_object_ptr(), template_ || p.in_prefab);
      std::string err;
      // The range check runs first, and the field is not written if it fails.
      if (!numbers_fit(p.value, err) || !slot.type->from_json(slot.value, p.value, ctx, err))
        fail(p.file, p.path, std::string(p.comp->type_name()) + "." + p.field + ": " + err);
    }
    // Validation waits until all fields are set, because a component may judge several together.
    // The extra roots are searched for references but not validated here.
    for (GameObject* r : roots) validate(r);
  }

  // Throws the half-built tree away through the engine, which knows these objects from
  // register_object(). The list is emptied so that nobody attaches them later.
  void discard() {
    for (GameObject* r : roots) e_.destroy_object(r);
    roots.clear();
  }

 private:
  // One field value waiting for the second pass, with the place it was written so that a later
  // fault can name it.
  struct Pending {
    Component* comp;
    std::string field;
    Json value;
    std::string file, path;
    // Written in a prefab file: a template is copied into any scene, so it may not name
    // scene objects by absolute path, whether it is loaded alone or placed in a scene.
    bool in_prefab;
  };

  // Answers the path lookups that a field type makes while reading its value. It holds the root
  // list by reference, so it must not outlive the apply_fields() call that made it.
  struct Ctx final : LoadContext {
    Ctx(Engine& e, const std::vector<GameObject*>& roots, GameObject* base, bool tmpl)
        : e(e), roots(roots), base(base), tmpl(tmpl) {}
    Engine& e;
    const std::vector<GameObject*>& roots;
    GameObject* base;
    bool tmpl;
    bool resolve(const std::string& path, bool (*accepts)(Object*), Object* (*pick)(GameObject*),
                 Object*& out, std::string& err) override {
      if (tmpl && !path.empty() && path[0] == '/') {
        err = "a prefab may not refer to scene objects by absolute path (\"" + path + "\")";
        return false;
      }
      out = resolve_path(e, roots, base, path, accepts, pick, err);
      return out != nullptr;
    }
  };

  void fail(const std::string& file, const std::string& path, const std::string& why) {
    errors.push_back(file + ": " + (path.empty() ? "/" : path) + ": " + why);
  }

  // Each file that reads well is kept for the life of this builder, so a prefab placed fifty times
  // is read and parsed once. A file that failed is not kept, and placing it again reports it
  // again.
  bool load_json(const std::string& file, Json& doc) {
    auto it = cache_.find(file);
    if (it != cache_.end()) {
      doc = it->second;
      return true;
    }
    std::string err;
    if (!read_document(e_.content_dir() / file, doc, err)) {
      fail(file, "", err);
      return false;
    }
    cache_[file] = doc;
    return true;
  }

  // Registers the object and links it under its parent, but marks it as outside the scene.
  // load_scene_json() changes that once the whole scene has proved good.
  GameObject* make_object(const std::string& name, GameObject* parent) {
    auto* g = new GameObject(e_, name);
    e_.register_object(g);
    g->template_ = template_;
    g->in_scene_ = false;
    if (parent) {
      g->parent_ = parent;
      parent->children_.push_back(g);
    }
    return g;
  }

  // Applies one key of an object entry. False means either that the key is not one of these or
  // that its value was bad and has already been reported; callers ask is_transform_key() which it
  // was, so that a fault is not reported twice.
  bool read_transform(GameObject* g, const std::string& key, const Json& v, const std::string& file,
                      const std::string& path) {
    std::string err;
    if (is_transform_key(key) && !numbers_fit(v, err)) return fail(file, path, key + ": " + err), false;
    float f[3] = {0, 0, 0};
    if (key == "position") {
      // Two numbers are enough: [3, 4] leaves z at the 0 set above.
      if (!json_to_floats(v, f, 2, 3, err)) return fail(file, path, "position: " + err), false;
      g->put_local_position({f[0], f[1], f[2]});
    } else if (key == "rotation") {
      // A single number is a heading: 90 means the same as [0, 0, 90].
      if (v.is_number()) {
        g->local_rot_ = Quat::z_rotation(v.get<float>());
      } else {
        if (!json_to_floats(v, f, 3, 3, err))
          return fail(file, path, "rotation: a number (degrees about z) or [x, y, z]"), false;
        g->local_rot_ = Quat::euler(f[0], f[1], f[2]);
      }
    } else if (key == "scale") {
      if (v.is_number()) {
        float s = v.get<float>();
        g->local_scale_ = {s, s, s};
      } else {
        // A scale of two numbers must not flatten z, so [2, 3] means (2, 3, 1).
        f[2] = 1;
        if (!json_to_floats(v, f, 2, 3, err)) return fail(file, path, "scale: " + err), false;
        g->local_scale_ = {f[0], f[1], f[2]};
      }
    } else if (key == "active") {
      if (!v.is_boolean()) return fail(file, path, "active: expected true or false"), false;
      g->active_self_ = v.get<bool>();
    } else if (key == "tag") {
      if (!v.is_string()) return fail(file, path, "tag: expected a string"), false;
      g->tag_ = v.get<std::string>();
      ++e_.tags_written_;  // also an assignment to a live object
    } else if (key == "name") {
      if (!v.is_string()) return fail(file, path, "name: expected a string"), false;
      g->name_ = v.get<std::string>();
    } else {
      return false;
    }
    // This also runs when an instance or an override changes an object that is already built, so
    // values worked out earlier must not survive the change.
    g->world_dirty_ = true;
    g->forget_kept();
    return true;
  }

  // Stores field values for the second pass. The "enabled" flag is set at once, as it cannot refer
  // to another object.
  void record_fields(Component* c, const Json& fields, const std::string& file,
                     const std::string& path, bool allow_meta) {
    for (auto& [k, v] : fields.items()) {
      // A component entry mixes these keys with its fields. The "fields" object of an override
      // does not, so there they would be looked up as field names.
      if (allow_meta && (k == "type" || k == "comment")) continue;
      if (k == "enabled") {
        if (!v.is_boolean())
          fail(file, path, std::string(c->type_name()) + ".enabled: expected true or false");
        else
          c->enabled_ = v.get<bool>();
        continue;
      }
      FieldSlot slot;
      // Checked now, while the place in the file is known, which is why apply_fields() can pass
      // over a missing field in silence.
      if (!find_field(*c, k, slot)) {
        fail(file, path, std::string(c->type_name()) + " has no field \"" + k + "\"");
        continue;
      }
      auto key = std::make_pair(c, k);
      auto it = index_.find(key);
      // A second value for the same field replaces the first in its slot, so the last writer wins
      // and the field is read from JSON once. If a prefab says speed 2 and the scene overrides it
      // with 5, the 2 is not applied at all.
      if (it != index_.end()) {
        pending_[it->second].value = v;
        pending_[it->second].file = file;
        // The rule about absolute paths follows whoever wrote the value: a scene that overrides a
        // prefab's field may name its own objects.
        pending_[it->second].in_prefab = !stack_.empty();
      } else {
        index_[key] = pending_.size();
        pending_.push_back({c, k, v, file, path, !stack_.empty()});
      }
    }
  }

  void add_components(GameObject* g, const Json& list, const std::string& file,
                      const std::string& path) {
    if (!list.is_array()) return fail(file, path, "components: expected an array");
    for (const Json& cj : list) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        fail(file, path, "a component needs a \"type\"");
        continue;
      }
      std::string type = cj["type"].get<std::string>();
      // A component of unknown type is reported and left out, and the rest of the list is still
      // built.
      ComponentFactory f = find_component_factory(type);
      if (!f) {
        fail(file, path, "unknown component type \"" + type + "\"");
        continue;
      }
      std::unique_ptr<Component> c = f();
      // The raw pointer stays good after the move below, as that hands over ownership and leaves
      // the component where it is. The owner is set before registration, so the engine does not
      // meet a component without an object.
      Component* raw = c.get();
      raw->go_ = g;
      g->components_.push_back(std::move(c));
      e_.register_component(raw);
      record_fields(raw, cj, file, path, true);
    }
  }

  // Builds one entry and, by recursion, its children. Null means the entry itself could not be
  // made; a fault inside it is recorded but still yields the object, so callers must look at
  // errors as well. The results for children are ignored because make_object() has already linked
  // them.
  GameObject* build(const Json& j, GameObject* parent, const std::string& file,
                    const std::string& parent_path) {
    if (!j.is_object()) {
      fail(file, parent_path, "an object entry must be a JSON object");
      return nullptr;
    }
    std::string name = string_or(j, "name", "GameObject");  // a wrong type is said below
    if (j.contains("prefab")) return build_instance(j, parent, file, parent_path);
    // The name is read ahead of the other keys because the messages about those keys need the
    // path.
    std::string path = parent_path + "/" + name;
    GameObject* g = make_object(name, parent);
    for (auto& [k, v] : j.items()) {
      if (k == "components" || k == "children" || k == "comment") continue;
      if (!read_transform(g, k, v, file, path) && !is_transform_key(k))
        fail(file, path, "unknown key \"" + k + "\"");
    }
    if (j.contains("components")) add_components(g, j["components"], file, path);
    if (j.contains("children")) {
      if (!j["children"].is_array())
        fail(file, path, "children: expected an array");
      else
        for (const Json& c : j["children"]) build(c, g, file, path);
    }
    return g;
  }

  // Places a prefab and then adjusts it. The order decides who wins: the prefab's own contents,
  // the keys of this entry, its overrides, and last the extra components and children. Overrides
  // therefore cannot reach what this entry adds.
  GameObject* build_instance(const Json& j, GameObject* parent, const std::string& file,
                             const std::string& parent_path) {
    if (!j["prefab"].is_string()) {
      fail(file, parent_path, "prefab: expected a prefab name");
      return nullptr;
    }
    std::string pname = j["prefab"].get<std::string>();
    // The stack holds just the chain being built. If A places B and B places A, the second A is
    // found and refused; two copies of B side by side are fine, since the first has left the
    // stack.
    if (std::find(stack_.begin(), stack_.end(), pname) != stack_.end()) {
      fail(file, parent_path, "prefab \"" + pname + "\" places itself");
      return nullptr;
    }
    std::string pfile = "scenes/prefabs/" + pname + ".json";
    Json doc;
    if (!load_json(pfile, doc)) {
      fail(file, parent_path, "prefab \"" + pname + "\" could not be loaded");
      return nullptr;
    }
    stack_.push_back(pname);
    // Built with the prefab's file name, so faults inside it point there and not at the file that
    // places it.
    GameObject* g = build(doc, parent, pfile, parent_path);
    stack_.pop_back();
    if (!g) return nullptr;
    // The name comes from this entry if given, else from the prefab file, else it is the prefab's
    // name: placing "bat" with no name anywhere gives "bat" and not "GameObject".
    if (!j.contains("name")) g->name_ = string_or(doc, "name", pname);
    std::string path = parent_path + "/" + string_or(j, "name", g->name_);
    for (auto& [k, v] : j.items()) {
      if (k == "prefab" || k == "overrides" || k == "components" || k == "children" ||
          k == "comment")
        continue;
      if (!read_transform(g, k, v, file, path) && !is_transform_key(k))
        fail(file, path, "unknown key \"" + k + "\"");
    }
    if (j.contains("overrides")) apply_overrides(g, j["overrides"], file, path);
    if (j.contains("components")) add_components(g, j["components"], file, path);
    if (j.contains("children")) {
      if (!j["children"].is_array())
        fail(file, path, "children: expected an array");
      else
        for (const Json& c : j["children"]) build(c, g, file, path);
    }
    return g;
  }

  // Changes objects inside a placed prefab. Each entry picks a target by a path below the
  // instance, applies its transform keys, and may then adjust one component. A fault skips the
  // rest of that entry or just the bad key, and later entries still run.
  void apply_overrides(GameObject* root, const Json& list, const std::string& file,
                       const std::string& path) {
    if (!list.is_array()) return fail(file, path, "overrides: expected an array");
    for (const Json& o : list) {
      if (!o.is_object()) {
        fail(file, path, "an override must be a JSON object");
        continue;
      }
      if (o.contains("path") && !o["path"].is_string()) {
        fail(file, path, "override: path: expected a path below the instance");
        continue;
      }
      // No path means the root of the instance.
      std::string rel = string_or(o, "path", "");
      GameObject* target = root;
      std::string_view rest = rel;
      while (target && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        // Here ".." is looked up as a child's name and does not go up, so an override stays inside
        // its instance. Names may carry "#n" as in other paths.
        target = child_named(target->children_, seg);
      }
      std::string tpath = path + (rel.empty() ? "" : "/" + rel);
      if (!target) {
        fail(file, tpath, "override: the prefab has no object \"" + rel + "\"");
        continue;
      }
      for (auto& [k, v] : o.items()) {
        if (k == "path" || k == "component" || k == "index" || k == "fields" || k == "comment")
          continue;
        // Belongs to the component and is handled with it further down.
        if (k == "enabled") continue;
        if (!read_transform(target, k, v, file, tpath)) {
          if (!is_transform_key(k))
            fail(file, tpath, "override: unknown key \"" + k + "\"");
        }
      }
      if (o.contains("component")) {
        if (!o["component"].is_string()) {
          fail(file, tpath, "override: component: expected a component type");
          continue;
        }
        std::string type = o["component"].get<std::string>();
        long long index = 0;
        if (o.contains("index")) {
          const Json& ij = o["index"];
          // A JSON number above the signed range turns negative in the conversion and is refused
          // by the same test.
          if (!ij.is_number_integer() || ij.get<long long>() < 0 || ij.get<long long>() > INT32_MAX) {
            fail(file, tpath, "override: index: expected a whole number from 0");
            continue;
          }
          index = ij.get<long long>();
        }
        Component* c = nullptr;
        long long seen = 0;
        // The index counts components of the named type alone: with Light, Body, Light on the
        // object, type Light and index 1 pick the third.
        for (auto& comp : target->components_)
          if (type == comp->type_name() && seen++ == index) {
            c = comp.get();
            break;
          }
        if (!c) {
          fail(file, tpath, "override: the object has no component \"" + type + "\"");
          continue;
        }
        if (o.contains("enabled")) {
          if (o["enabled"].is_boolean())
            c->enabled_ = o["enabled"].get<bool>();
          else
            fail(file, tpath, "override: enabled: expected true or false");
        }
        if (o.contains("fields")) {
          if (!o["fields"].is_object())
            fail(file, tpath, "override: fields: expected an object");
          else
            record_fields(c, o["fields"], file, tpath, false);
        }
      } else if (o.contains("fields") || o.contains("enabled")) {
        fail(file, tpath, "override: \"fields\" and \"enabled\" need a \"component\"");
      }
    }
  }

  // Runs on the object first and then down its children, asking every component for its own
  // complaints.
  void validate(GameObject* g) {
    for (auto& c : g->components_) {
      std::vector<std::string> problems;
      c->validate(problems);
      for (auto& p : problems) errors.push_back(where(g) + ": " + c->type_name() + ": " + p);
    }
    for (GameObject* ch : g->children_) validate(ch);
  }

  std::string where(GameObject* g) {
    std::string file = origin_file_.empty() ? "scene" : origin_file_;
    std::string p;
    // Climbs from the object to its root and puts each name in front, so Tip under Gun under Enemy
    // gives "/Enemy/Gun/Tip".
    for (GameObject* x = g; x; x = x->parent_) p = "/" + x->name_ + p;
    return file + ": " + p;
  }

 public:
  // Set by the caller before apply_fields(), because validation faults take their file name from
  // it. Left empty, they begin with "scene".
  std::string origin_file_;

 private:
  Engine& e_;
  bool template_;
  std::vector<Pending> pending_;
  // Where in pending_ each component's field is stored. Positions are kept because pointers into
  // the vector would go stale as it grows.
  std::map<std::pair<Component*, std::string>, size_t> index_;
  std::map<std::string, Json> cache_;
  // Prefabs being built right now, outermost first. While it is empty, the entries being read come
  // from a scene file.
  std::vector<std::string> stack_;
};

namespace {
// One fault per line with no newline at the end; check_content() splits the text at those newlines
// again.
std::string join_errors(const std::vector<std::string>& errs) {
  std::string s;
  for (auto& e : errs) s += (s.empty() ? "" : "\n") + e;
  return s;
}
}  // namespace

// Returns the template of that name, building it on first use and keeping it. Any fault throws
// SceneError with all messages, and nothing is kept, so a later call tries again.
GameObject* Engine::prefab(const std::string& name) {
  auto it = prefabs_.find(name);
  if (it != prefabs_.end()) return it->second;
  // Keeps the file below the prefab folder. A slash inside the name is allowed, so "cave/bat"
  // reads from a subfolder.
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') == 0)
    throw SceneError("scenes/prefabs/" + name + ".json: not a prefab name");
  SceneBuilder b(*this, true);
  b.origin_file_ = "scenes/prefabs/" + name + ".json";
  GameObject* root = b.build_prefab_root(name);
  if (root && b.errors.empty()) {
    prefabs_[name] = root;  // before the fields, so a template may refer to itself
    // A field that names another prefab comes back into Engine::prefab(). Two templates that name
    // each other still end, because the first is already in the map when the second asks for it.
    b.apply_fields({});
  }
  if (!b.errors.empty() || !root) {
    // Takes back the early entry made above, which would otherwise lead to a destroyed object.
    prefabs_.erase(name);
    b.discard();
    if (b.errors.empty()) b.errors.push_back(b.origin_file_ + ": cannot be loaded");
    throw SceneError(join_errors(b.errors));
  }
  return root;
}

void Engine::load_scene_now(const std::string& name) {
  std::string file = "scenes/" + name + ".json";
  if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
    throw SceneError(file + ": not a scene name");
  Json doc;
  std::string err;
  if (!read_document(cfg_.content_dir / file, doc, err)) {
    // Matches the exact words read_text() writes for a missing file; changing them there would
    // lose this clearer message.
    if (err == "no such file")
      err = "no such scene (looked in " + (cfg_.content_dir / "scenes").string() + ")";
    throw SceneError(file + ": " + err);
  }
  load_scene_json(name, doc);
}

// A trial load: builds the scene, gathers its faults and throws the objects away without touching
// the current scene. Only the scene's own objects are there for absolute paths to find.
std::vector<std::string> Engine::validate_scene(const std::string& name) {
  std::string file = "scenes/" + name + ".json";
  Json doc;
  std::string err;
  if (!read_document(cfg_.content_dir / file, doc, err)) return {file + ": " + err};
  SceneBuilder b(*this, false);
  b.origin_file_ = file;
  b.build_roots(doc, file);
  // Skipped after a structural fault, since references to objects that were never built would add
  // misleading messages.
  if (b.errors.empty()) b.apply_fields({});
  std::vector<std::string> errs = b.errors;
  b.discard();
  // Discarded objects keep their memory until they are freed, and checking many scenes in a row
  // would pile them up.
  free_dead();
  return errs;
}

// Builds and checks the new scene completely before the old one is unloaded, so a faulty file
// throws and leaves the running scene as it was.
void Engine::load_scene_json(const std::string& name, const Json& doc) {
  std::string file = "scenes/" + name + ".json";
  SceneBuilder b(*this, false);
  b.origin_file_ = file;
  b.build_roots(doc, file);
  // Persistent roots outlive the change of scene, so fields of the new scene may refer to them.
  std::vector<GameObject*> kept;
  for (GameObject* r : roots_)
    if (r->persistent_) kept.push_back(r);
  if (b.errors.empty()) b.apply_fields(kept);
  if (!b.errors.empty()) {
    b.discard();
    throw SceneError(join_errors(b.errors));
  }
  unload_scene();
  scene_name_ = name;
  std::vector<GameObject*> mine = b.roots;
  std::function<void(GameObject*)> enter = [&](GameObject* g) {
    g->in_scene_ = true;
    for (GameObject* c : g->children_) enter(c);
  };
  for (GameObject* r : mine) {
    attach_root(r);
    enter(r);
  }
  // A loop of its own, so that every root is attached and marked as in the scene before the first
  // is refreshed; whatever that sets off finds the whole scene in place.
  for (GameObject* r : mine) refresh_active(r);
}

// ------------------------------------------------------------------ instantiate

namespace {
// Maps each copied object and component to its copy while fields are copied.
struct Remap final : CopyContext {
  std::map<Object*, Object*> map;
  Object* remap(Object* o) override {
    if (!o) return nullptr;
    auto it = map.find(o);
    // What lies outside the copied tree is not in the map and stays shared: a reference to the
    // enemy's own Gun moves to the new Gun, while one to a bullet prefab still points at that
    // prefab.
    return it == map.end() ? o : it->second;
  }
};
}  // namespace

GameObject* Engine::instantiate(GameObject* tmpl, GameObject* parent) {
  // Checked here too, because the pose is read from the template before the other overload can
  // test it.
  if (!tmpl || !tmpl->alive()) return nullptr;
  return instantiate(tmpl, tmpl->position(), tmpl->rotation(), parent);
}

GameObject* Engine::instantiate(GameObject* tmpl, Vec3 position, Quat rotation,
                                GameObject* parent) {
  if (!tmpl || !tmpl->alive()) return nullptr;
  Remap rm;
  std::vector<std::pair<Component*, Component*>> comps;
  // First phase: copies the tree's objects and makes blank components, without their fields. A
  // field may point at something further down that has no copy yet, so values wait until the map
  // is complete.
  std::function<GameObject*(GameObject*, GameObject*)> clone = [&](GameObject* src,
                                                                   GameObject* dst_parent) {
    auto* g = new GameObject(*this, src->name_);
    register_object(g);
    g->tag_ = src->tag_;
    g->active_self_ = src->active_self_;
    g->put_local_position(src->local_pos_);
    g->local_rot_ = src->local_rot_;
    g->local_scale_ = src->local_scale_;
    if (dst_parent) {
      g->parent_ = dst_parent;
      dst_parent->children_.push_back(g);
    }
    rm.map[src] = g;
    for (auto& c : src->components_) {
      if (!c->alive()) continue;
      // The blank has the same type as its source, which lets the field lists of the two be paired
      // by position below.
      std::unique_ptr<Component> n = c->make_blank();
      Component* raw = n.get();
      raw->go_ = g;
      raw->enabled_ = c->enabled_;
      g->components_.push_back(std::move(n));
      register_component(raw);
      rm.map[c.get()] = raw;
      comps.emplace_back(c.get(), raw);
    }
    for (GameObject* ch : src->children_)
      if (ch->alive()) clone(ch, g);
    return g;
  };
  GameObject* root = clone(tmpl, nullptr);
  // Second phase: copies field by field, with references translated through the map.
  for (auto& [src, dst] : comps) {
    auto a = list_fields(*src);
    auto b = list_fields(*dst);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      b[i].type->copy(b[i].value, a[i].value, rm);
  }
  if (parent && parent->alive()) {
    root->parent_ = parent;
    parent->children_.push_back(root);
  } else {
    attach_root(root);
  }
  // The pose is set after the link to the parent is made, so the setters work with the final
  // parent. It replaces the root's copied position and rotation, while the copied scale stays.
  root->world_dirty_ = true;
  root->set_position(position);
  root->set_rotation(rotation);
  // A copy placed under a template joins that template and stays out of the scene; without a
  // parent it becomes a root of the scene.
  bool in_scene = parent ? parent->in_scene_ && !parent->template_ : true;
  std::function<void(GameObject*)> enter = [&](GameObject* g) {
    g->in_scene_ = in_scene;
    g->template_ = parent ? parent->template_ : false;
    for (GameObject* c : g->children_) enter(c);
  };
  enter(root);
  // Left to the end, so the copy has its fields, pose and scene flags before it can become active.
  refresh_active(root);
  return root;
}

// ------------------------------------------------------------------ --check

std::vector<std::string> check_content(Engine& e) {
  // Prefabs are checked by building them and scenes by a trial load. Faults are gathered as text,
  // and an empty result means none were found.
  std::vector<std::string> faults;
  namespace fs = std::filesystem;
  std::vector<std::string> scenes, prefabs;
  std::error_code ec;
  // With an error code the iterator does not throw on a folder it cannot open; it starts at its
  // end, so the loop is skipped and the code is tested afterwards.
  for (auto& ent : fs::directory_iterator(e.content_dir() / "scenes", ec))
    if (ent.path().extension() == ".json") scenes.push_back(ent.path().stem().string());
  if (ec) faults.push_back("scenes/: cannot be read: " + ec.message());
  for (auto& ent : fs::directory_iterator(e.content_dir() / "scenes" / "prefabs", ec))
    if (ent.path().extension() == ".json") prefabs.push_back(ent.path().stem().string());
  // The order of a directory listing is unspecified, so sorting makes runs load the files in the
  // same sequence.
  std::sort(scenes.begin(), scenes.end());
  std::sort(prefabs.begin(), prefabs.end());
  for (auto& p : prefabs) {
    try {
      e.prefab(p);
    } catch (const SceneError& ex) {
      // One exception can carry many faults, one per line. They are split so that sorting and
      // removing duplicates work on single faults.
      std::stringstream ss(ex.what());
      for (std::string line; std::getline(ss, line);) faults.push_back(line);
    }
  }
  for (auto& s : scenes)
    for (auto& f : e.validate_scene(s)) faults.push_back(f);
  // unique() drops neighbours only, hence the sort first. A prefab with broken JSON is reported by
  // its own check and again by the scenes that place it, in the same words, and ends up listed
  // once.
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
  return faults;
}

}  // namespace eng
