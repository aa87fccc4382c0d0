/*
 * Reads a sprite reference from scene data and checks its name, which later becomes part of a file
 * path. Null and the empty string both mean no sprite, and a rejected value leaves the target as
 * it was.
 */
#include "platform/render/sprite.h"

#include <nlohmann/json.hpp>

namespace eng {

bool valid_sprite_name(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // Two dots are refused anywhere, so "a..b" fails although it climbs no folder.
  if (name.find("..") != std::string::npos || name.find("//") != std::string::npos) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.' || c == '/';
    if (!ok) return false;
  }
  return true;
}

bool FieldTraits<Sprite>::from_json(Sprite& v, const Json& in, LoadContext&, std::string& err) {
  if (in.is_null()) {
    v = Sprite{};
    return true;
  }
  if (!in.is_string()) return err = "expected a sprite name or null", false;
  std::string name = in.get<std::string>();
  if (name.empty()) {
    v = Sprite{};
    return true;
  }
  if (!valid_sprite_name(name)) {
    err = "\"" + name +
          "\" is not a sprite name (letters, digits, '_', '-', '.', and '/' between folders)";
    return false;
  }
  v = Sprite{std::move(name)};
  return true;
}

}  // namespace eng
