/*
 * A scene asked for is returned unchecked; otherwise the first name with a file under scenes wins,
 * and a failed lookup counts as absent.
 */
#include "app/session.h"

namespace fs = std::filesystem;

namespace app {

std::string pick_scene(const fs::path& content, const std::string& asked) {
  if (!asked.empty()) return asked;
  std::error_code ec;
  for (const char* s : {"title", "game", "meadow", "playground", "lifecycle"})
    if (fs::exists(content / "scenes" / (std::string(s) + ".json"), ec)) return s;
  return "title";
}

}  // namespace app
