// The front end's own layers over the game: the controls panel (F1), the hint that
// points to it, and the card shown while the window is out of focus. Built as draw items
// in output pixels, for Drawer::draw_items.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace app::sdl {

// The whole controls panel, dimming the game behind it.
std::vector<eng::DrawItem> help_overlay(int width, int height);

// "F1 shows the controls" near the bottom edge, at `alpha` (0..1).
std::vector<eng::DrawItem> hint_overlay(int width, int height, float alpha);

// A short note near the top edge (a recording saved), at `alpha` (0..1).
std::vector<eng::DrawItem> note_overlay(int width, int height, const std::string& text, float alpha);

// The game is held because the window lost focus.
std::vector<eng::DrawItem> held_overlay(int width, int height);

// One row of the controls panel.
struct HelpRow {
  const char* action;
  const char* keyboard;
  const char* controller;
  const char* screen;
};
// Every row, in the panel's order (docs/controls.md shows the same table).
const std::vector<HelpRow>& help_rows();

}  // namespace app::sdl
