#include "platform/core/fields_util.h"

#include <cstdio>
#include <cstring>

namespace eng {

namespace {
struct Lister final : FieldVisitor {
  std::vector<FieldSlot>* out;
  void field(const char* name, void* value, const FieldType& type) override {
    out->push_back({name, value, &type});
  }
};
struct Finder final : FieldVisitor {
  const std::string* name;
  FieldSlot* out;
  bool found = false;
  void field(const char* n, void* value, const FieldType& type) override {
    if (!found && *name == n) {
      *out = {n, value, &type};
      found = true;
    }
  }
};
}  // namespace

std::vector<FieldSlot> list_fields(Component& c) {
  std::vector<FieldSlot> out;
  Lister l;
  l.out = &out;
  c.visit_fields(l);
  return out;
}

bool find_field(Component& c, const std::string& name, FieldSlot& out) {
  Finder f;
  f.name = &name;
  f.out = &out;
  c.visit_fields(f);
  return f.found;
}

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
    if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
    } else if (s.size() == 9 && s[0] == '#' &&
               std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4) {
    } else {
      return err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", false;
    }
    v = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  if (!json_to_floats(in, f, 3, 4, err)) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

}  // namespace eng
