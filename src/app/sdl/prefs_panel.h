// The desktop preferences panel, drawn by the front end over the title or the pause
// screen: music and effects volumes, touch controls, window mode, and a key and a
// controller button for each action. Up and Down (or the D-pad) choose a row, Left and
// Right change it, Enter (or A) rebinds the row's action to the next key or controller
// button pressed; Escape (or B) closes. A click on a row does what Enter does, a click on
// the left or right part of a value row steps it.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "app/sdl/preferences.h"
#include "platform/backend/backend.h"

namespace app::sdl {

class PrefsPanel {
 public:
  explicit PrefsPanel(Preferences& p) : prefs_(p) {}

  enum class Result { None, Changed, Closed };
  // `px`, `py`: output pixels per window point, for mouse events.
  Result handle(const SDL_Event& ev, int out_w, int out_h, float px, float py);
  std::vector<eng::DrawItem> draw(int width, int height) const;

  void open() { row_ = 0, waiting_ = false; }
  bool waiting_for_binding() const { return waiting_; }

 private:
  int rows() const;
  Result step(int row, int dir);  // Left/Right on a value row
  Result activate(int row);
  struct Layout {
    float x, y, w, row_h, u, top;
  };
  Layout layout(int width, int height) const;
  std::string value_of(int row) const;
  std::string caption_of(int row) const;

  Preferences& prefs_;
  int row_ = 0;
  bool waiting_ = false;
};

}  // namespace app::sdl
