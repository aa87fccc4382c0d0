/*
 * Turns keys and marker objects into the paused flag, and that flag into the pause panel and the
 * time scale, once per frame. The display panel edits the screen scaling and copies it to
 * SaveInfo::control, from which the canvas component reads it when a scene starts.
 */
#include "game/ui/pause_menu.h"

#include <cmath>

#include "game/audio/audio_manager.h"
#include "game/run/save_info.h"
#include "game/run/scene_link.h"
#include "game/ui/markers.h"
#include "platform/backend/display.h"
#include "platform/core/handles.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace game {

namespace {
using marker::take;
void button_sound() {
  if (AudioManager::am && AudioManager::am->ButtonsAs) AudioManager::am->ButtonsAs->Play();
}
// Maps the 0 to 10 setting onto a match of 0 to 1, so 7 becomes 0.7.
void set_match(const eng::Ref<eng::CanvasScaler>& cs, float change) {
  if (cs) cs->matchWidthOrHeight = change / 10;
}
}  // namespace

// ---- PauseMenu

void PauseMenu::awake() { eng::claim_handle<PauseState>(pm, this); }

// hold_time() runs last so that the panel and the time scale follow a change of paused made in the
// same frame.
void PauseMenu::update() {
  toggle_on_back_key();
  follow_buttons();
  hold_time();
}

void PauseMenu::toggle_on_back_key() {
  const bool back = eng::Input::of(engine()).key_down(eng::Key::Escape);
  // take() stands first so that the marker is lowered even while paused; otherwise a leftover
  // press would pause the game again right after resuming.
  const bool button = take(PauseGo) && !paused;
  if (back || button) {
    button_sound();
    paused = !paused;
  }
}

void PauseMenu::follow_buttons() {
  if (marker::on(QuitGo)) eng::Display::of(engine()).quit();
  if (marker::on(MenuGo)) {
    paused = false;
    // Time is restored before the load so that the menu scene does not begin frozen.
    engine().set_time_scale(1);
    engine().load_scene(levelToLoad);
  }
  if (take(ResumeGo) && paused) {
    button_sound();
    paused = false;
  }
}

// The time scale is written every frame, so a value set elsewhere lasts only until the next update
// of this menu.
void PauseMenu::hold_time() {
  auto& in = eng::Input::of(engine());
  if (paused) {
    marker::set(Pausem, true);
    engine().set_time_scale(0);
    if (On2 && in.key_down(eng::Key::Backspace) && !marker::on(controlmenu)) {
      button_sound();
      On2 = false;
    }
  } else {
    marker::set(Pausem, false);
    engine().set_time_scale(1);
  }
  if (paused && in.key_down(eng::Key::Down) && !On2) button_sound();
}

void PauseMenu::validate(std::vector<std::string>& problems) const {
  check_scene_name(*this, "levelToLoad", levelToLoad, problems);
}

// ---- TestC

void TestC::start() {
  // Has to happen before the first update(), which writes Change back and would replace the saved
  // value with this component's own.
  if (SaveInfo::control) Change = SaveInfo::control->Change;
}

void TestC::update() {
  auto& display = eng::Display::of(engine());
  screensize = display.screen().width;
  if (Number) Number->text = std::to_string(static_cast<int>(std::lround(Change)));
  set_match(cs, Change);
  if (SaveInfo::control) SaveInfo::control->Change = Change;
  qualityLevel = display.quality_level();
}

void TestC::ScreenUp() {
  if (Change < 10) Change += 1;
}
void TestC::ScreenDown() {
  if (Change > 0) Change -= 1;
}
void TestC::VLow() { eng::Display::of(engine()).set_quality_level(0, true); }
void TestC::Low() { eng::Display::of(engine()).set_quality_level(1, true); }
void TestC::Med() { eng::Display::of(engine()).set_quality_level(2, true); }
void TestC::High() { eng::Display::of(engine()).set_quality_level(3, true); }

// ---- Csca

void Csca::start() {
  if (SaveInfo::control) set_match(cs, SaveInfo::control->Change);
  qualityLevel = eng::Display::of(engine()).quality_level();
}

ENG_REGISTER_COMPONENT(PauseMenu);
ENG_REGISTER_COMPONENT(TestC);
ENG_REGISTER_COMPONENT(Csca);

// Buttons find these methods by the strings, so a renamed string must be changed wherever it is
// used. The chain stops at the first add() that returns false.
static const bool kTestCActions = eng::ButtonActions::add<TestC>("ScreenUp", &TestC::ScreenUp) &&
                                  eng::ButtonActions::add<TestC>("ScreenDown", &TestC::ScreenDown) &&
                                  eng::ButtonActions::add<TestC>("VLow", &TestC::VLow) &&
                                  eng::ButtonActions::add<TestC>("Low", &TestC::Low) &&
                                  eng::ButtonActions::add<TestC>("Med", &TestC::Med) &&
                                  eng::ButtonActions::add<TestC>("High", &TestC::High);

}  // namespace game
