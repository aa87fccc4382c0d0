// Scene names authored on the components that load scenes. A typo there would only show
// when the player presses the button; checking at load makes it a fault of the scene that
// carries the name, which `snek --check` reports.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace game {

// Adds a problem naming the field when `name` is empty or no scenes/<name>.json exists in
// the engine's content folder. The loader puts the file, object path and component type
// in front of it.
void check_scene_name(const eng::Component& c, const char* field, const std::string& name,
                      std::vector<std::string>& problems);

}  // namespace game
