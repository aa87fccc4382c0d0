/*
 * Drives the title screen from marker objects. The art fades in, then a second sprite pulses,
 * while each frame the markers are read to start the game, quit or open the options panel. That
 * panel writes the scene to load into the title component, and a short-lived helper arms one
 * toggle of the choice.
 */
#include "game/ui/title.h"

#include "game/authored.h"
#include "game/run/save_info.h"
#include "game/run/scene_link.h"
#include "game/ui/markers.h"
#include "platform/backend/display.h"
#include "platform/input/input.h"

namespace game {

using eng::next_frame;
using eng::Routine;
using eng::seconds;

namespace {
using marker::on;
}  // namespace

// ---- TitleFlashes

void TitleFlashes::start() {
  start_routine("TitleApp", TitleApp());
  eng::Display::of(engine()).set_cursor_visible(false);
}

// Nine steps of 0.1, each followed by half a second, then a tenth: from 0 the art is opaque after
// 4.5 seconds. Setting spawn to 0 is what lets pulse() begin.
Routine TitleFlashes::TitleApp() {
  for (int i = 0; i < 9; ++i) {
    alph1 += 0.1f;
    co_await seconds(0.5f);
  }
  alph1 += 0.1f;
  spawn = 0;
  co_await next_frame();
}

Routine TitleFlashes::Enter() {
  for (;;) {
    if (swapper == 0) alph2 += 0.1f;
    if (swapper == 1) alph2 -= 0.1f;
    co_await seconds(0.1f);
  }
}

void TitleFlashes::update() {
  fade();
  pulse();
  follow_markers();
}

void TitleFlashes::fade() {
  if (!sp) return;
  eng::Color c = sp->color;
  sp->color = {c.r, c.g, c.b, alph1};
  if (sp2) sp2->color = {c.r, c.g, c.b, alph2};
}

// Raising spawn off 0 keeps a second Enter from starting. Enter only steps alph2; the direction is
// turned here.
void TitleFlashes::pulse() {
  if (spawn == 0) {
    start_routine("Enter", Enter());
    spawn += 1;
  }
  if (alph2 >= 1) swapper = 1;
  if (alph2 <= 0) swapper = 0;
}

void TitleFlashes::follow_markers() {
  if (On) {
    // A start or quit pressed behind the open panel is dropped, not kept for later:
    // otherwise closing the options would start the game at once.
    marker::set(snoop, false);
    marker::set(snoop2, false);
  }
  if (on(snoop) && !On) {
    play(Sas);
    engine().load_scene(levelToLoad);
  }
  if (on(snoop2) && !On) {
    play(Bas);
    eng::Display::of(engine()).quit();
  }
  // On changes after the start and quit tests, so a press in the frame the panel closes is still
  // dropped.
  if (on(snoop3) && !On) On = true;
  if (!on(snoop3) && On) On = false;
  marker::set(Options, on(snoop3) && On);
}

void TitleFlashes::validate(std::vector<std::string>& problems) const {
  check_scene_name(*this, "levelToLoad", levelToLoad, problems);
}

// ---- OptionsMenu

void OptionsMenu::start() {
  if (other) return;
  if (SaveInfo::control) On = SaveInfo::control->Tut;
  show_choice();
  game_object().set_active(false);
}

// On true means no tutorial, so the title then loads newt.
void OptionsMenu::show_choice() {
  switch_on(off, On);
  switch_on(on, !On);
  if (tf) tf->levelToLoad = On ? newt : tut;
}

void OptionsMenu::update() {
  select_with_keys();
  toggle_if_asked();
}

void OptionsMenu::select_with_keys() {
  const bool controls_open = marker::on(controlmenu);
  auto& in = eng::Input::of(engine());
  if (in.key_down(eng::Key::Down) && !controls_open) {
    if (Bas) Bas->Play();
    which += 1;
  }
  if (in.key_down(eng::Key::Up) && !controls_open) {
    if (Bas) Bas->Play();
    which -= 1;
  }
  // Rows wrap between first and 3: Down from 3 gives 4, then first.
  const int first = other ? 1 : 0;
  if (which >= 4) which = first;
  if (which < first) which = 3;
}

// A request made while another row is selected stays pending until row 0 is; raising spawn1 uses
// it up.
void OptionsMenu::toggle_if_asked() {
  if (other || which != 0) return;
  if (Tut && spawn1 == 0) {
    On = !On;
    show_choice();
    if (SaveInfo::control) SaveInfo::control->Tut = On;
    spawn1 += 1;
  }
}

void OptionsMenu::validate(std::vector<std::string>& problems) const {
  if (other) return;
  check_scene_name(*this, "tut", tut, problems);
  check_scene_name(*this, "newt", newt, problems);
}

// ---- ClickSupp

void ClickSupp::on_enable() {
  if (om) {
    om->Tut = true;
    om->spawn1 = 0;
  }
  start_routine("clicker", clicker());
}

// Disabling itself lets the next enable run on_enable and arm another toggle.
Routine ClickSupp::clicker() {
  co_await seconds(0.5f);
  set_enabled(false);
}

ENG_REGISTER_COMPONENT(TitleFlashes);
ENG_REGISTER_COMPONENT(OptionsMenu);
ENG_REGISTER_COMPONENT(ClickSupp);

}  // namespace game
