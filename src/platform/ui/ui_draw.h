// The user-interface part of the draw list, and the layout pass.
#pragma once

#include <vector>

#include "platform/backend/backend.h"
#include "platform/ui/canvas.h"

namespace eng {

// Active, enabled canvases that are not below another canvas, in draw order.
std::vector<Canvas*> canvases_in_draw_order(Engine& e);

// Places every canvas and applies the layout of every element on it.
void layout_ui(Engine& e);

// Appends the texts and images of every canvas, canvas by canvas in draw order, each
// canvas's elements in hierarchy order (a parent under its children, earlier siblings
// under later ones). Lays out first.
void append_ui_draws(Engine& e, DrawList& out);

}  // namespace eng
