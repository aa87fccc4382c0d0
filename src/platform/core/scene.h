// Reference paths in scene data, and the pieces of the loader other modules use.
//
// A reference is written as a path string:
//   "/A/B"          absolute, from the roots of the scene ("#k" picks the k-th sibling
//                   of that name: "/Mice/Mouse#2")
//   "B/C", "../X"   relative to the object that carries the field; "." is that object
//   "path:Type"     the component of that type on the object the path names
//   "prefab:NAME"   the template loaded from scenes/prefabs/NAME.json
//   null            empty
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace eng {

// What the loader accepts of a scene or prefab file: its size, and how deeply its JSON
// may nest (the deepest authored file nests 16 levels; an object is two levels below its
// parent). Past either the file is refused, never half-read.
constexpr size_t kMaxSceneBytes = 64 * 1024 * 1024;
constexpr size_t kMaxJsonDepth = 100;

// Every number read from outside must fit the fields it can reach: a float past 3.4e38
// would become infinity (and positions NaN a few frames later), a whole number past
// 2^63 would wrap round. False, with err naming the number, when one does not.
bool numbers_fit(const Json& j, std::string& err);

// True when no array or object in j lies more than max_depth levels deep.
bool json_depth_ok(const Json& j, size_t max_depth);

// Finds "/A/B#1/C" among the given roots.
GameObject* find_in(const std::vector<GameObject*>& roots, std::string_view path);

// Resolves a reference path seen from `base` (may be null for absolute paths only),
// looking absolute paths up among `roots`. Returns the object or component, or nullptr
// with err set.
Object* resolve_path(Engine& e, const std::vector<GameObject*>& roots, GameObject* base,
                     const std::string& path, bool (*accepts)(Object*),
                     Object* (*pick)(GameObject*), std::string& err);

// Loads every scene and prefab under the content folder without running them and
// returns one line per fault ("file: /object/path: reason").
std::vector<std::string> check_content(Engine& e);

// The path a dump or an error message uses for an object or a component.
Json path_json(Object* o);

// Converts a --set value text to JSON: JSON if it parses, "x,y[,z]" as an array of
// numbers, anything else as a string.
Json value_text_to_json(const std::string& text);

}  // namespace eng
