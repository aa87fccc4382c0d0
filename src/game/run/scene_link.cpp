/*
 * Checks an authored scene name against the scene files on disk and reports what it finds as text.
 */
#include "game/run/scene_link.h"

#include <filesystem>

namespace game {

void check_scene_name(const eng::Component& c, const char* field, const std::string& name,
                      std::vector<std::string>& problems) {
  if (name.empty()) {
    problems.push_back(std::string(field) + ": no scene named");
    return;
  }
  std::error_code ec;
  const auto file = c.engine().content_dir() / "scenes" / (name + ".json");
  // The error_code overload makes a lookup that fails count as no file instead of throwing.
  if (name.find("..") != std::string::npos || name[0] == '/' || !std::filesystem::is_regular_file(file, ec))
    problems.push_back(std::string(field) + ": there is no scene \"" + name + "\" (no scenes/" + name +
                       ".json)");
}

}  // namespace game
