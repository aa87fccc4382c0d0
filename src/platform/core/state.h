// The live state as JSON (the headless dump) and field assignments from outside
// (--set and the input script's `set`).
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace eng {

// {"scene", "frame", "time", "objects": [{"path", "name", "tag", "active", "position",
// "rotation", "scale", "components": [{"type", "enabled", fields...}]}]}
// Keys keep this order (nlohmann::ordered_json).
nlohmann::ordered_json dump_state(Engine& e);

// "SELECTOR.FIELD=VALUE". Returns an empty string on success, else the reason.
std::string apply_assignment(Engine& e, const std::string& assignment);
// SELECTOR is an object path (starting with /, optionally ":Type") or a component type
// name (every live component of that type). FIELD is a component field, or position
// (world, "x,y" or "x,y,z"), rotation (degrees about z), scale or active.
std::string apply_set(Engine& e, const std::string& target, const std::string& value);

}  // namespace eng
