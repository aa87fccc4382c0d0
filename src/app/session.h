// The scene a run opens when none is asked for: the desktop window, the headless runner
// and the browser page all open the same one.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// The scene asked for, or the first of the game's front scenes that the content has
// (title, game, meadow, playground, lifecycle), or "title" when none is there.
std::string pick_scene(const std::filesystem::path& content, const std::string& asked);

}  // namespace app
