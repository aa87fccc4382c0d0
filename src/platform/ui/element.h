// Pieces shared by the things that sit on a canvas (graphics, buttons, joysticks).
#pragma once

#include <array>
#include <cstdint>

#include "platform/backend/backend.h"
#include "platform/core/engine.h"

namespace eng {

class Canvas;

// The element's rectangle in its own local space: its RectTransform's, or 100 x 100
// centred on the object for an element without one.
Rect element_local_rect(const GameObject& go);

// Its corners on the screen (lower-left, upper-left, upper-right, lower-right), after
// placing its canvas and applying its layout.
std::array<Vec2, 4> element_screen_corners(GameObject& go);

// Whether a screen point lies on the element (its turn and scale are taken into account).
bool element_contains(GameObject& go, Vec2 screen);

// Where the element is drawn among everything on the canvases: higher is on top. Used to
// give a finger to the topmost control.
int64_t element_draw_position(const GameObject& go);

}  // namespace eng
