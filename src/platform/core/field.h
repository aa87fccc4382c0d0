// The one field list per component, and what the engine does with it: load from scene
// data, copy for instantiate (with references remapped), dump, and set from the
// command line. A component lists its fields once:
//
//   template <class V> void fields(V& v) { v("moveSpeed", moveSpeed); v("LP", LP); }
//
// Each C++ type that can be a field has a FieldTraits specialisation; new modules add
// their own (sprites, sound clips) beside their types.
#pragma once

#include <nlohmann/json.hpp>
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

// ---- plain values -------------------------------------------------------------

template <class T>
struct PlainFieldTraits {
  static void copy(T& dst, const T& src, CopyContext&) { dst = src; }
};

template <>
struct FieldTraits<bool> : PlainFieldTraits<bool> {
  static const char* name() { return "bool"; }
  static void to_json(const bool& v, Json& out, DumpContext&) { out = v; }
  static bool from_json(bool& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_boolean()) return err = "expected true or false", false;
    v = in.get<bool>();
    return true;
  }
};

template <>
struct FieldTraits<int> : PlainFieldTraits<int> {
  static const char* name() { return "int"; }
  static void to_json(const int& v, Json& out, DumpContext&) { out = v; }
  static bool from_json(int& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_number_integer()) return err = "expected a whole number", false;
    auto x = in.get<long long>();
    if (x < INT32_MIN || x > INT32_MAX) return err = "whole number out of range", false;
    v = static_cast<int>(x);
    return true;
  }
};

template <>
struct FieldTraits<float> : PlainFieldTraits<float> {
  static const char* name() { return "float"; }
  static void to_json(const float& v, Json& out, DumpContext&) { out = v; }
  static bool from_json(float& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_number()) return err = "expected a number", false;
    v = in.get<float>();
    return true;
  }
};

template <>
struct FieldTraits<double> : PlainFieldTraits<double> {
  static const char* name() { return "double"; }
  static void to_json(const double& v, Json& out, DumpContext&) { out = v; }
  static bool from_json(double& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_number()) return err = "expected a number", false;
    v = in.get<double>();
    return true;
  }
};

template <>
struct FieldTraits<std::string> : PlainFieldTraits<std::string> {
  static const char* name() { return "string"; }
  static void to_json(const std::string& v, Json& out, DumpContext&) { out = v; }
  static bool from_json(std::string& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_string()) return err = "expected a string", false;
    v = in.get<std::string>();
    return true;
  }
};

bool json_to_floats(const Json& in, float* out, size_t min_n, size_t max_n, std::string& err);

template <>
struct FieldTraits<Vec2> : PlainFieldTraits<Vec2> {
  static const char* name() { return "vec2"; }
  static void to_json(const Vec2& v, Json& out, DumpContext&) { out = Json::array({v.x, v.y}); }
  static bool from_json(Vec2& v, const Json& in, LoadContext&, std::string& err) {
    float f[2] = {0, 0};
    if (!json_to_floats(in, f, 2, 2, err)) return false;
    v = {f[0], f[1]};
    return true;
  }
};

template <>
struct FieldTraits<Vec3> : PlainFieldTraits<Vec3> {
  static const char* name() { return "vec3"; }
  static void to_json(const Vec3& v, Json& out, DumpContext&) {
    out = Json::array({v.x, v.y, v.z});
  }
  static bool from_json(Vec3& v, const Json& in, LoadContext&, std::string& err) {
    float f[3] = {0, 0, 0};
    if (!json_to_floats(in, f, 2, 3, err)) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
};

template <>
struct FieldTraits<Color> : PlainFieldTraits<Color> {
  static const char* name() { return "color"; }
  static void to_json(const Color& v, Json& out, DumpContext&) {
    out = Json::array({v.r, v.g, v.b, v.a});
  }
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static bool from_json(Color& v, const Json& in, LoadContext&, std::string& err);
};

// ---- references -----------------------------------------------------------------

template <class T>
bool accepts_object(Object* o) {
  return dynamic_cast<T*>(o) != nullptr;
}

template <class T>
Object* pick_on(GameObject* go);  // defined in game_object.h

template <class T>
struct FieldTraits<Ref<T>> {
  static const char* name() { return "ref"; }
  static void to_json(const Ref<T>& v, Json& out, DumpContext& ctx) {
    out = v ? ctx.ref_to_json(v.get()) : Json(nullptr);
  }
  static bool from_json(Ref<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    if (in.is_null()) {
      v = nullptr;
      return true;
    }
    if (!in.is_string()) return err = "expected a reference path or null", false;
    Object* o = nullptr;
    if (!ctx.resolve(in.get<std::string>(), &accepts_object<T>, &pick_on<T>, o, err)) return false;
    v = Ref<T>(static_cast<T*>(dynamic_cast<T*>(o)));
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
    out = Json::array();
    for (const E& e : v) {
      Json j;
      FieldTraits<E>::to_json(e, j, ctx);
      out.push_back(std::move(j));
    }
  }
  static bool from_json(std::vector<E>& v, const Json& in, LoadContext& ctx, std::string& err) {
    if (!in.is_array()) return err = "expected an array", false;
    std::vector<E> tmp(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      if (!FieldTraits<E>::from_json(tmp[i], in[i], ctx, err)) {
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
struct FieldTraits<std::vector<bool>> {
  static const char* name() { return "array"; }
  static void to_json(const std::vector<bool>& v, Json& out, DumpContext&) {
    out = Json::array();
    for (bool b : v) out.push_back(b);
  }
  static bool from_json(std::vector<bool>& v, const Json& in, LoadContext&, std::string& err) {
    if (!in.is_array()) return err = "expected an array", false;
    std::vector<bool> tmp;
    for (const auto& e : in) {
      if (!e.is_boolean()) return err = "expected true or false", false;
      tmp.push_back(e.get<bool>());
    }
    v = std::move(tmp);
    return true;
  }
  static void copy(std::vector<bool>& dst, const std::vector<bool>& src, CopyContext&) {
    dst = src;
  }
};

}  // namespace eng
