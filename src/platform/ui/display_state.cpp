/*
 * Copies the display service's state into component fields and carries outside edits back to it,
 * once on awake and then from an engine system's late step. Button actions can also reach the
 * service through FrontPanel.
 */
#include "platform/ui/display_state.h"

#include "platform/backend/display.h"
#include "platform/render/registry.h"
#include "platform/ui/button.h"

namespace eng {

ENG_REGISTER_COMPONENT(DisplayState);
ENG_REGISTER_COMPONENT(TouchControl);
ENG_REGISTER_COMPONENT(FrontPanel);

void FrontPanel::Open() { Display::of(engine()).request_panel(panel); }

static const bool kFrontPanelOpen = ButtonActions::add<FrontPanel>("Open", &FrontPanel::Open);

namespace {
struct DisplayStateSync final : EngineSystem {
  explicit DisplayStateSync(Engine&) {}
  void on_late(Engine& e) override {
    Registry<DisplayState>::of(e).each([](DisplayState& d) { d.refresh(); });
  }
};
}  // namespace

void DisplayState::awake() {
  engine().system<DisplayStateSync>();
  Registry<DisplayState>::of(engine()).add(this);
  refresh();
}

void DisplayState::refresh() {
  Display& d = Display::of(engine());
  // Skipped on the first refresh: the shown_ values mirror nothing yet, so a difference would not
  // mean an outside edit.
  if (mirrored_) {
    if (qualityLevel != shown_quality_) d.set_quality_level(qualityLevel);
    if (cursorVisible != shown_cursor_) d.set_cursor_visible(cursorVisible);
  }
  screenWidth = d.screen().width;
  screenHeight = d.screen().height;
  // Field and shown_ copy take the same value, so the next refresh detects only later writes.
  qualityLevel = shown_quality_ = d.quality_level();
  cursorVisible = shown_cursor_ = d.cursor_visible();
  quitRequested = d.quit_requested();
  mirrored_ = true;
}

}  // namespace eng
