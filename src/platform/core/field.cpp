/*
 * Turns component field values into JSON and back, behind the declarations that field templates
 * call. Each reader tests the JSON's kind before extracting anything, reports failure by filling
 * err and returning false, and assigns the caller's field only once the whole value has been read.
 * Numeric arrays for vectors and colours share one length and type check, while references are
 * handed to the load or dump context, which alone knows how paths map to objects.
 */
#include "platform/core/field.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace eng {

void json_set_null(Json& out) { out = nullptr; }
// The test is needed because building a JSON string from a null char pointer is undefined.
void json_set_string_or_null(const char* s, Json& out) {
  if (s)
    out = s;
  else
    out = nullptr;
}
bool json_is_null(const Json& in) { return in.is_null(); }
void json_set_empty_array(Json& out) { out = Json::array(); }
// The returned reference lasts only until the next append, which may move the elements, so each
// slot must be filled before another is added.
Json& json_append(Json& array) {
  array.push_back(nullptr);
  return array.back();
}
// Leaves n untouched when it returns false.
bool json_array_size(const Json& in, size_t& n) {
  if (!in.is_array()) return false;
  n = in.size();
  return true;
}
// Does no bounds check: i must be below the size json_array_size gave.
const Json& json_at(const Json& in, size_t i) { return in[i]; }

void FieldTraits<bool>::to_json(const bool& v, Json& out, DumpContext&) { out = v; }
bool FieldTraits<bool>::from_json(bool& v, const Json& in, LoadContext&, std::string& err) {
  // The comma operator sets err first, then makes false the returned value.
  if (!in.is_boolean()) return err = "expected true or false", false;
  v = in.get<bool>();
  return true;
}

void FieldTraits<int>::to_json(const int& v, Json& out, DumpContext&) { out = v; }
bool FieldTraits<int>::from_json(int& v, const Json& in, LoadContext&, std::string& err) {
  // 3 passes, but 3.0 is stored as floating point and is refused.
  if (!in.is_number_integer()) return err = "expected a whole number", false;
  // Read wide so the range test sees the real value: 3000000000 is refused instead of being
  // narrowed into some other int.
  auto x = in.get<long long>();
  if (x < INT32_MIN || x > INT32_MAX) return err = "whole number out of range", false;
  v = static_cast<int>(x);
  return true;
}

void FieldTraits<float>::to_json(const float& v, Json& out, DumpContext&) { out = v; }
bool FieldTraits<float>::from_json(float& v, const Json& in, LoadContext&, std::string& err) {
  // Whole numbers count too, so 2 loads as 2.0.
  if (!in.is_number()) return err = "expected a number", false;
  v = in.get<float>();
  return true;
}

void FieldTraits<double>::to_json(const double& v, Json& out, DumpContext&) { out = v; }
bool FieldTraits<double>::from_json(double& v, const Json& in, LoadContext&, std::string& err) {
  if (!in.is_number()) return err = "expected a number", false;
  v = in.get<double>();
  return true;
}

void FieldTraits<std::string>::to_json(const std::string& v, Json& out, DumpContext&) {
  out = v;
}
bool FieldTraits<std::string>::from_json(std::string& v, const Json& in, LoadContext&,
                                         std::string& err) {
  if (!in.is_string()) return err = "expected a string", false;
  v = in.get<std::string>();
  return true;
}

void FieldTraits<Vec2>::to_json(const Vec2& v, Json& out, DumpContext&) {
  out = Json::array({v.x, v.y});
}
bool FieldTraits<Vec2>::from_json(Vec2& v, const Json& in, LoadContext&, std::string& err) {
  float f[2] = {0, 0};
  if (!json_to_floats(in, f, 2, 2, err)) return false;
  v = {f[0], f[1]};
  return true;
}

void FieldTraits<Vec3>::to_json(const Vec3& v, Json& out, DumpContext&) {
  out = Json::array({v.x, v.y, v.z});
}
bool FieldTraits<Vec3>::from_json(Vec3& v, const Json& in, LoadContext&, std::string& err) {
  // Only the elements present are overwritten, so [4, 5] gives {4, 5, 0}.
  float f[3] = {0, 0, 0};
  if (!json_to_floats(in, f, 2, 3, err)) return false;
  v = {f[0], f[1], f[2]};
  return true;
}

void FieldTraits<Color>::to_json(const Color& v, Json& out, DumpContext&) {
  out = Json::array({v.r, v.g, v.b, v.a});
}
// out needs room for max_n floats. A bad element stops the loop after earlier ones were written,
// so callers pass a scratch array and copy it on success.
bool json_to_floats(const Json& in, float* out, size_t min_n, size_t max_n, std::string& err) {
  if (!in.is_array() || in.size() < min_n || in.size() > max_n) {
    err = "expected an array of " + std::to_string(min_n) +
          (min_n == max_n ? "" : " to " + std::to_string(max_n)) + " numbers";
    return false;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (!in[i].is_number()) return err = "expected numbers in the array", false;
    out[i] = in[i].get<float>();
  }
  return true;
}

bool FieldTraits<Color>::from_json(Color& v, const Json& in, LoadContext&, std::string& err) {
  if (in.is_string()) {
    std::string s = in.get<std::string>();
    unsigned r, g, b, a = 255;
    // The matching branches are empty because sscanf has already stored the channels. With six
    // digits a stays 255: "#ff8000" becomes about {1, 0.502, 0, 1}.
    if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
    } else if (s.size() == 9 && s[0] == '#' &&
               std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4) {
    } else {
      return err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", false;
    }
    v = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return true;
  }
  // The last 1 makes a three-number colour opaque.
  float f[4] = {1, 1, 1, 1};
  if (!json_to_floats(in, f, 3, 4, err)) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

void FieldTraits<std::vector<bool>>::to_json(const std::vector<bool>& v, Json& out,
                                             DumpContext&) {
  out = Json::array();
  for (bool b : v) out.push_back(b);
}
bool FieldTraits<std::vector<bool>>::from_json(std::vector<bool>& v, const Json& in,
                                               LoadContext&, std::string& err) {
  if (!in.is_array()) return err = "expected an array", false;
  // Collected apart so that a wrong element leaves v as it was.
  std::vector<bool> tmp;
  for (const auto& e : in) {
    if (!e.is_boolean()) return err = "expected true or false", false;
    tmp.push_back(e.get<bool>());
  }
  v = std::move(tmp);
  return true;
}

// The context is asked only about non-null objects.
void ref_to_json(Object* o, Json& out, DumpContext& ctx) {
  out = o ? ctx.ref_to_json(o) : Json(nullptr);
}

// Taking the type-specific steps as function pointers lets one body serve every Ref<T>. out is
// cleared first, so null input succeeds with no object.
bool ref_from_json(const Json& in, bool (*accepts)(Object*), Object* (*pick)(GameObject*),
                   Object*& out, LoadContext& ctx, std::string& err) {
  out = nullptr;
  if (in.is_null()) return true;
  if (!in.is_string()) return err = "expected a reference path or null", false;
  return ctx.resolve(in.get<std::string>(), accepts, pick, out, err);
}

}  // namespace eng
