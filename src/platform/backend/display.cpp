/*
 * Stores display settings within their limits; setting a quality level raises the change count
 * even when the level stays the same.
 */
#include "platform/backend/display.h"

#include <algorithm>

namespace eng {

void Display::set_screen(ScreenInfo s) {
  screen_.width = std::max(1, s.width);
  screen_.height = std::max(1, s.height);
}

void Display::set_quality_level(int level, bool apply_expensive) {
  quality_ = std::clamp(level, 0, kQualityLevels - 1);
  apply_expensive_ = apply_expensive;
  ++quality_changes_;
}

}  // namespace eng
