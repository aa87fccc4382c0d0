// The per-engine display service: the screen size the front end reports, the graphics
// quality level, the pointer cursor's visibility and the request to end the
// application. Game code changes these; the front end reads them after each frame
// (a headless run has no cursor and stops at its own end, but keeps the values).
#pragma once

#include <string>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/core/engine.h"

namespace eng {

class Display final : public EngineSystem {
 public:
  static constexpr int kQualityLevels = 4;  // 0 very low, 1 low, 2 medium, 3 high

  explicit Display(Engine&) {}
  static Display& of(Engine& e) { return e.system<Display>(); }

  // The front end reports its drawing surface here (at start and on every resize).
  // Sizes below 1 become 1, so no conversion ever divides by zero.
  ScreenInfo screen() const { return screen_; }
  void set_screen(ScreenInfo s);
  float aspect() const { return static_cast<float>(screen_.width) / screen_.height; }

  int quality_level() const { return quality_; }
  // Levels outside 0..3 are clamped. `apply_expensive` is passed on to the front end,
  // which may defer costly changes (re-creating textures) until it is true.
  void set_quality_level(int level, bool apply_expensive = true);
  bool quality_apply_expensive() const { return apply_expensive_; }
  // Counts every change, so a front end can tell that it has something to apply.
  int quality_changes() const { return quality_changes_; }

  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool on) { cursor_visible_ = on; }

  // Whether on-screen controls marked as touch-only are drawn (the front end decides).
  bool touch_controls_shown() const { return touch_shown_; }
  void set_touch_controls_shown(bool on) { touch_shown_ = on; }

  // A front end's own panel asked for by the game (FrontPanel); taken once.
  void request_panel(std::string name) { panel_request_ = std::move(name); }
  std::string take_panel_request() { return std::exchange(panel_request_, {}); }

  // Ending the application: the front end finishes the current frame and exits.
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

 private:
  ScreenInfo screen_{};
  int quality_ = 3;
  bool apply_expensive_ = true;
  int quality_changes_ = 0;
  bool cursor_visible_ = true;
  bool quit_requested_ = false;
  bool touch_shown_ = true;
  std::string panel_request_;
};

// Short forms for game code, on the current engine.
namespace Screen {
inline int width() { return Display::of(Engine::current()).screen().width; }
inline int height() { return Display::of(Engine::current()).screen().height; }
}  // namespace Screen

namespace QualitySettings {
inline int GetQualityLevel() { return Display::of(Engine::current()).quality_level(); }
inline void SetQualityLevel(int level, bool applyExpensiveChanges = true) {
  Display::of(Engine::current()).set_quality_level(level, applyExpensiveChanges);
}
}  // namespace QualitySettings

namespace Cursor {
inline bool visible() { return Display::of(Engine::current()).cursor_visible(); }
inline void setVisible(bool on) { Display::of(Engine::current()).set_cursor_visible(on); }
}  // namespace Cursor

namespace Application {
inline void Quit() { Display::of(Engine::current()).quit(); }
}  // namespace Application

}  // namespace eng
