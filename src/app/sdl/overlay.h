// The front end's own layers over the game: the controls panel (F1), the hint that
// points to it, and the card shown while the window is out of focus. Built as draw items
// in output pixels, for Drawer::draw_items.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace app::sdl {

// The pieces the panels are made of, in output pixels.
eng::DrawItem box(float x, float y, float w, float h, eng::Color c);
eng::DrawItem label(const std::string& s, float x, float y, float w, float h, float px, eng::Color c,
                    eng::TextAlign a = eng::TextAlign::Left);
// One unit of the panels' layout: sizes follow the window's height, the way the HUD's
// canvas does, but never so large that a panel leaves a narrow window.
float unit(int width, int height);
inline constexpr eng::Color kInk{0.96f, 0.95f, 0.88f, 1};
inline constexpr eng::Color kSoft{0.80f, 0.86f, 0.74f, 1};
inline constexpr eng::Color kAccent{0.99f, 0.83f, 0.36f, 1};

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
