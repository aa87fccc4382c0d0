// A sprite is named by its asset: "snake_head" is drawn from assets/sprites/snake_head.svg.
// In scene data it is that name as a string (or null for none).
#pragma once

#include <string>

#include "platform/core/field.h"

namespace eng {

struct Sprite {
  std::string name;  // empty: no sprite
  Sprite() = default;
  Sprite(std::string n) : name(std::move(n)) {}
  Sprite(const char* n) : name(n ? n : "") {}
  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

template <>
struct FieldTraits<Sprite> : PlainFieldTraits<Sprite> {
  static const char* name() { return "sprite"; }
  static void to_json(const Sprite& v, Json& out, DumpContext&) {
    json_set_string_or_null(v.empty() ? nullptr : v.name.c_str(), out);
  }
  // A name of letters, digits, '_', '-', '.' and '/' (sub-folders), not starting with '/'
  // and without "..": it becomes part of a file path.
  static bool from_json(Sprite& v, const Json& in, LoadContext&, std::string& err);
};

// Whether a sprite name is safe to turn into a path under assets/sprites/.
bool valid_sprite_name(const std::string& name);

}  // namespace eng
