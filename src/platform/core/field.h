// The one field list per component, and what the engine does with it: load from scene
// data, copy for instantiate (with references remapped), dump, and set from the
// command line. A component lists its fields once:
//
//   template <class V> void fields(V& v) { v("moveSpeed", moveSpeed); v("LP", LP); }
//
// Each C++ type that can be a field has a FieldTraits specialisation; new modules add
// their own (sprites, sound clips) beside their types.
//
// Only the forward declaration of the JSON library is seen here: nearly every file of the
// game includes this header, and the whole library costs each of them seconds to compile.
// The field types' bodies live in field.cpp and beside their types; the templates below
// reach a Json value only through the few functions declared for them.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class GameObject;
class Component;
using Json = nlohmann::json;

// Handed to from_json: how to turn a reference written in data into an object.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Resolves a reference path (see docs/architecture.md, "References in data")
  // relative to the object that carries the field. `accepts` says whether an object
  // is of the wanted kind; `pick` finds one on a scene object when the path names
  // only the object. Returns false and sets err when it leads nowhere.
  virtual bool resolve(const std::string& path, bool (*accepts)(Object*),
                       Object* (*pick)(GameObject*), Object*& out, std::string& err) = 0;
};

class DumpContext {
 public:
  virtual ~DumpContext() = default;
  virtual Json ref_to_json(Object* o) = 0;
};

class CopyContext {
 public:
  virtual ~CopyContext() = default;
  // The copy of o when o lies inside the tree being copied; otherwise o itself.
  virtual Object* remap(Object* o) = 0;
};

struct FieldType {
  const char* name;
  void (*to_json)(const void* value, Json& out, DumpContext& ctx);
  bool (*from_json)(void* value, const Json& in, LoadContext& ctx, std::string& err);
  void (*copy)(void* dst, const void* src, CopyContext& ctx);
};

template <class T, class Enable = void>
struct FieldTraits;  // specialise for every field type

namespace detail {
template <class T>
const FieldType& make_field_type() {
  static const FieldType type{FieldTraits<T>::name(),
                              [](const void* v, Json& out, DumpContext& ctx) {
                                FieldTraits<T>::to_json(*static_cast<const T*>(v), out, ctx);
                              },
                              [](void* v, const Json& in, LoadContext& ctx, std::string& err) {
                                return FieldTraits<T>::from_json(*static_cast<T*>(v), in, ctx, err);
                              },
                              [](void* dst, const void* src, CopyContext& ctx) {
                                FieldTraits<T>::copy(*static_cast<T*>(dst),
                                                     *static_cast<const T*>(src), ctx);
                              }};
  return type;
}
}  // namespace detail

template <class T>
const FieldType& field_type() {
  return detail::make_field_type<T>();
}

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  template <class T>
  void operator()(const char* name, T& value) {
    field(name, &value, field_type<T>());
  }
  virtual void field(const char* name, void* value, const FieldType& type) = 0;
};

// ---- what the templates need of a Json value ----------------------------------

void json_set_null(Json& out);
// A string, or null when s is nullptr.
void json_set_string_or_null(const char* s, Json& out);
bool json_is_null(const Json& in);
void json_set_empty_array(Json& out);
// Appends a null to an array and hands it back to be filled.
Json& json_append(Json& array);
// False when in is not an array.
bool json_array_size(const Json& in, size_t& n);
const Json& json_at(const Json& in, size_t i);

// ---- plain values -------------------------------------------------------------

template <class T>
struct PlainFieldTraits {
  static void copy(T& dst, const T& src, CopyContext&) { dst = src; }
};

// The value types every module uses; their bodies are in field.cpp.
#define ENG_PLAIN_FIELD(T, type_name)                                                  \
  template <>                                                                          \
  struct FieldTraits<T> : PlainFieldTraits<T> {                                        \
    static const char* name() { return type_name; }                                    \
    static void to_json(const T& v, Json& out, DumpContext&);                          \
    static bool from_json(T& v, const Json& in, LoadContext&, std::string& err);       \
  };

ENG_PLAIN_FIELD(bool, "bool")
ENG_PLAIN_FIELD(int, "int")
ENG_PLAIN_FIELD(float, "float")
ENG_PLAIN_FIELD(double, "double")
ENG_PLAIN_FIELD(std::string, "string")
ENG_PLAIN_FIELD(Vec2, "vec2")
// [x, y] (z = 0) or [x, y, z].
ENG_PLAIN_FIELD(Vec3, "vec3")
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
ENG_PLAIN_FIELD(Color, "color")
#undef ENG_PLAIN_FIELD

bool json_to_floats(const Json& in, float* out, size_t min_n, size_t max_n, std::string& err);

// ---- references -----------------------------------------------------------------

template <class T>
bool accepts_object(Object* o) {
  return dynamic_cast<T*>(o) != nullptr;
}

template <class T>
Object* pick_on(GameObject* go);  // defined in game_object.h

// The reference's path, or null for none.
void ref_to_json(Object* o, Json& out, DumpContext& ctx);
// null gives nullptr; a path is resolved through ctx.
bool ref_from_json(const Json& in, bool (*accepts)(Object*), Object* (*pick)(GameObject*),
                   Object*& out, LoadContext& ctx, std::string& err);

template <class T>
struct FieldTraits<Ref<T>> {
  static const char* name() { return "ref"; }
  static void to_json(const Ref<T>& v, Json& out, DumpContext& ctx) {
    ref_to_json(v ? static_cast<Object*>(v.get()) : nullptr, out, ctx);
  }
  static bool from_json(Ref<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    Object* o = nullptr;
    if (!ref_from_json(in, &accepts_object<T>, &pick_on<T>, o, ctx, err)) return false;
    v = Ref<T>(o ? dynamic_cast<T*>(o) : nullptr);
    return true;
  }
  static void copy(Ref<T>& dst, const Ref<T>& src, CopyContext& ctx) {
    Object* o = ctx.remap(src.get());
    dst = Ref<T>(o ? dynamic_cast<T*>(o) : nullptr);
  }
};

// ---- arrays ---------------------------------------------------------------------

template <class E>
struct FieldTraits<std::vector<E>> {
  static const char* name() { return "array"; }
  static void to_json(const std::vector<E>& v, Json& out, DumpContext& ctx) {
    json_set_empty_array(out);
    for (const E& e : v) FieldTraits<E>::to_json(e, json_append(out), ctx);
  }
  static bool from_json(std::vector<E>& v, const Json& in, LoadContext& ctx, std::string& err) {
    size_t n = 0;
    if (!json_array_size(in, n)) return err = "expected an array", false;
    std::vector<E> tmp(n);
    for (size_t i = 0; i < n; ++i) {
      if (!FieldTraits<E>::from_json(tmp[i], json_at(in, i), ctx, err)) {
        err = "element " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    v = std::move(tmp);
    return true;
  }
  static void copy(std::vector<E>& dst, const std::vector<E>& src, CopyContext& ctx) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::copy(dst[i], src[i], ctx);
  }
};

// std::vector<bool> is not a container of bools; give it its own traits.
template <>
struct FieldTraits<std::vector<bool>> : PlainFieldTraits<std::vector<bool>> {
  static const char* name() { return "array"; }
  static void to_json(const std::vector<bool>& v, Json& out, DumpContext&);
  static bool from_json(std::vector<bool>& v, const Json& in, LoadContext&, std::string& err);
};

}  // namespace eng
