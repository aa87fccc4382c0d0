// The page's controls: keyboard (by KeyboardEvent.code, the physical key), the standard
// gamepad, and fingers and the mouse, turned into what eng::Input takes through the rules
// the window shares (app::Bindings), with the desktop's default bindings (docs/controls.md):
//
//   turn A / D  crawl W  sprint Left Shift  bite Space  interact E  arrows  the arrow
//   controls and keys  Tab the scent view  Escape, Backspace, Left Ctrl as themselves;
//   gamepad: left stick turns and crawls, right trigger sprints, A bites, X interacts,
//   Y the scent view, B Backspace, D-pad the arrows, Start Escape.
//
// A control held from two places (a key and the stick) is let go when both have let go.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "app/input/bindings.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace app::web {

class Controls : private Bindings {
 public:
  explicit Controls(eng::Engine& e) : Bindings(e) {}

  // A key went down or up; false when it is not one of the game's (the page lets the
  // browser have it).
  bool key(const std::string& code, bool down);

  // The gamepad as the browser's standard mapping reports it: buttons 0..30 as bits,
  // the left stick and the right trigger.
  void pad(uint32_t buttons, float stick_x, float stick_y, float trigger);

  // A finger or the mouse, in canvas pixels (top-left origin).
  void pointer(int id, eng::PointerEvent::Phase phase, float x, float y);

  // Everything held lets go (the page was hidden).
  void release_all();

  using Bindings::after_frame;

 private:
  std::set<int> pointers_;
  uint32_t pad_buttons_ = 0;
};

}  // namespace app::web
