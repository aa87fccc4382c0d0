// The live state as JSON (the headless dump) and field assignments from outside
// (--set and the input script's `set`).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/engine.h"

namespace eng {

// {"scene", "frame", "time", "objects": [{"path", "name", "tag", "active", "position",
// "rotation", "scale", "components": [{"type", "enabled", fields...}]}]}
// Keys keep this order (nlohmann::ordered_json).
nlohmann::ordered_json dump_state(Engine& e);

// A 64-bit digest of everything that decides how the game goes on: every object and
// component field (as the dump has them), the time and frame, every live routine with
// its wake time, and the random generator. Nothing drawn or measured by the wall clock:
// not the screen places of canvases and their elements, which drawing lays out.
// Two runs with the same digest at a frame play on alike.
uint64_t state_hash(Engine& e);
// As 16 lower-case hexadecimal digits.
std::string hash_text(uint64_t h);

// "SELECTOR.FIELD=VALUE". Returns an empty string on success, else the reason.
std::string apply_assignment(Engine& e, const std::string& assignment);
// SELECTOR is an object path (starting with /, optionally ":Type") or a component type
// name (every live component of that type). FIELD is a component field, or position
// (world, "x,y" or "x,y,z"), rotation (degrees about z), scale or active.
std::string apply_set(Engine& e, const std::string& target, const std::string& value);

}  // namespace eng
