/*
 * Turns SDL keyboard, mouse, touch and controller events into engine keys, held actions and
 * pointer events, and hands back to the caller the few presses the window must act on itself. Each
 * event enters through handle, which passes it to one handler per device. Keys and buttons look up
 * their action in tables filled by set_bindings and then pass through a fixed table of engine
 * keys; both routes name the physical source, so that a release finds its press. Mouse and fingers
 * skip the tables and feed eng::Input directly in drawing-surface pixels. What is held lives in
 * the base class, mouse_down_ and fingers_, and release_all empties all three.
 */
#include "app/sdl/controls.h"

#include <algorithm>
#include <utility>

#include "app/sdl/preferences.h"

namespace app::sdl {

namespace {

constexpr int kMouseFinger = 0;  // fingers of a touch screen count from 1

// The keys no preference changes: the capture's arrows, and Escape, Backspace and Left
// Control as themselves (Escape is also the phone's back key, so it always pauses).
const std::pair<SDL_Scancode, eng::Key> kKeys[] = {
    {SDL_SCANCODE_UP, eng::Key::Up},           {SDL_SCANCODE_DOWN, eng::Key::Down},
    {SDL_SCANCODE_LEFT, eng::Key::Left},       {SDL_SCANCODE_RIGHT, eng::Key::Right},
    {SDL_SCANCODE_ESCAPE, eng::Key::Escape},   {SDL_SCANCODE_BACKSPACE, eng::Key::Backspace},
    {SDL_SCANCODE_LCTRL, eng::Key::LCtrl},
};

// These buttons press engine keys whatever the preferences say. A button that is also in
// pad_actions_ does both, since on_pad_button consults both tables.
const std::pair<SDL_GameControllerButton, eng::Key> kPad[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, eng::Key::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, eng::Key::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, eng::Key::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, eng::Key::Right},
    {SDL_CONTROLLER_BUTTON_B, eng::Key::Backspace},
};

// For example "pad2:left". The instance id keeps two controllers apart as sources, so one letting
// go does not release what the other holds.
std::string pad_source(SDL_JoystickID id, const char* what) {
  return "pad" + std::to_string(id) + ":" + what;
}

}  // namespace

// The default bindings are in place from the start, so events can be handled before any
// preferences are applied.
Controls::Controls(eng::Engine& e) : Bindings(e) {
  set_bindings(Preferences::default_keys(), Preferences::default_buttons());
}

std::vector<std::string> Controls::set_bindings(const std::map<std::string, std::string>& keys,
                                                const std::map<std::string, std::string>& buttons) {
  // Must come before the tables change: a key held across the change would look up its release in
  // the new table and leave the old action held.
  release_all();
  std::vector<std::string> unknown;
  // Each table of action -> name into a table of SDL code -> action; names SDL does not
  // know are reported and left unbound.
  auto fill = [&unknown](const std::map<std::string, std::string>& from, auto& to, const char* what,
                         auto lookup, auto invalid) {
    to.clear();
    for (auto& [action, name] : from) {
      // An empty name means the action is deliberately unbound, so it is not reported as unknown.
      if (name.empty()) continue;
      auto code = lookup(name.c_str());
      if (code == invalid)
        unknown.push_back(std::string(what) + " \"" + name + "\" for " + action);
      else
        to[code] = action;
    }
  };
  fill(keys, key_actions_, "key", SDL_GetScancodeFromName, SDL_SCANCODE_UNKNOWN);
  fill(buttons, pad_actions_, "controller button", SDL_GameControllerGetButtonFromString,
       SDL_CONTROLLER_BUTTON_INVALID);
  return unknown;
}

Controls::~Controls() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void Controls::open_controllers() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* pad = SDL_GameControllerOpen(i))
      pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
  }
}

size_t Controls::held_count() const {
  return Bindings::held_count() + (mouse_down_ ? 1 : 0) + fingers_.size();
}

// Gives each touch a small number of its own, counting up from 1 so that it cannot clash with the
// mouse's 0. Without `create`, an unknown finger yields -1, which callers take as a touch to
// ignore.
int Controls::finger_id(SDL_FingerID f, bool create) {
  auto it = fingers_.find(f);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  return fingers_[f] = next_finger_++;
}

FrontAction Controls::handle(const SDL_Event& ev, int out_w, int out_h, int win_w, int win_h) {
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return on_key(ev.key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      on_mouse_button(ev.button, points_to_pixels(out_w, out_h, win_w, win_h));
      return FrontAction::None;
    case SDL_MOUSEMOTION:
      on_mouse_motion(ev.motion, points_to_pixels(out_w, out_h, win_w, win_h));
      return FrontAction::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      on_finger(ev.tfinger, out_w, out_h);
      return FrontAction::None;
    case SDL_CONTROLLERDEVICEADDED:
      on_pad_added(ev.cdevice.which);
      return FrontAction::None;
    case SDL_CONTROLLERDEVICEREMOVED:
      on_pad_removed(ev.cdevice.which);
      return FrontAction::None;
    case SDL_CONTROLLERAXISMOTION:
      on_pad_axis(ev.caxis);
      return FrontAction::None;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return on_pad_button(ev.cbutton);
    default:
      return FrontAction::None;
  }
}

// A 1600-pixel surface in an 800-point window gives a scale of 2, so a click at x = 100 lands on
// pixel 200. A window side of zero gives 1 instead of dividing by zero.
Controls::PixelScale Controls::points_to_pixels(int out_w, int out_h, int win_w, int win_h) {
  return {win_w > 0 ? static_cast<float>(out_w) / win_w : 1.f,
          win_h > 0 ? static_cast<float>(out_h) / win_h : 1.f};
}

FrontAction Controls::on_key(const SDL_KeyboardEvent& ev) {
  const bool down = ev.type == SDL_KEYDOWN;
  const SDL_Scancode sc = ev.keysym.scancode;
  // A held key repeats its down event; without this, holding F11 would keep switching fullscreen.
  if (down && ev.repeat) return FrontAction::None;
  if (down && sc == SDL_SCANCODE_F1) return FrontAction::ToggleHelp;
  if (down && sc == SDL_SCANCODE_F9) return FrontAction::SaveRecording;
  if (down && (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (ev.keysym.mod & KMOD_ALT))))
    return FrontAction::ToggleFullscreen;
  const std::string source = std::string("key:") + SDL_GetScancodeName(sc);
  if (auto it = key_actions_.find(sc); it != key_actions_.end()) act(source, it->second, down);
  for (auto& [code, k] : kKeys)
    if (code == sc) fixed_key(source, k, down);
  return FrontAction::None;
}

void Controls::on_mouse_button(const SDL_MouseButtonEvent& ev, PixelScale px) {
  // Touches arrive as fingers below; SDL's mouse copies of them are ignored.
  if (ev.which == SDL_TOUCH_MOUSEID || ev.button != SDL_BUTTON_LEFT) return;
  eng::Input& in = eng::Input::of(engine_);
  if (ev.type == SDL_MOUSEBUTTONDOWN) {
    mouse_down_ = true;
    watch_scent_buttons();
    in.feed_pointer({kMouseFinger, eng::PointerEvent::Phase::Down, ev.x * px.x, ev.y * px.y});
  } else if (mouse_down_) {
    // A release counts only after a press seen here. Once release_all has cancelled the press, the
    // physical release that follows is dropped.
    mouse_down_ = false;
    in.feed_pointer({kMouseFinger, eng::PointerEvent::Phase::Up, ev.x * px.x, ev.y * px.y});
  }
}

void Controls::on_mouse_motion(const SDL_MouseMotionEvent& ev, PixelScale px) {
  // Movement with no button down is not fed, so the engine sees drags but no hovering.
  if (mouse_down_ && ev.which != SDL_TOUCH_MOUSEID)
    eng::Input::of(engine_).feed_pointer(
        {kMouseFinger, eng::PointerEvent::Phase::Move, ev.x * px.x, ev.y * px.y});
}

void Controls::on_finger(const SDL_TouchFingerEvent& ev, int out_w, int out_h) {
  eng::Input& in = eng::Input::of(engine_);
  // Finger positions are fractions of the window.
  const float x = ev.x * static_cast<float>(out_w);
  const float y = ev.y * static_cast<float>(out_h);
  if (ev.type == SDL_FINGERDOWN) {
    watch_scent_buttons();
    in.feed_pointer({finger_id(ev.fingerId, true), eng::PointerEvent::Phase::Down, x, y});
  } else if (int id = finger_id(ev.fingerId, false); id >= 0) {
    if (ev.type == SDL_FINGERMOTION) {
      in.feed_pointer({id, eng::PointerEvent::Phase::Move, x, y});
    } else {
      in.feed_pointer({id, eng::PointerEvent::Phase::Up, x, y});
      // Forgotten after the Up is fed, because the number is still needed for it. The next touch
      // gets a new number even if SDL reuses its finger id.
      fingers_.erase(ev.fingerId);
    }
  }
}

void Controls::on_pad_added(int device_index) {
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) {
    // The added event carries a device index, while removal, axis and button events carry the
    // instance id, so pads_ is keyed by the latter.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id))
      SDL_GameControllerClose(pad);  // already open: SDL counts opens
    else
      pads_[id] = pad;
  }
}

void Controls::on_pad_removed(SDL_JoystickID id) {
  // An unplugged controller sends no more releases, so whatever it held is let go here. The colon
  // keeps "pad1:" distinct from "pad10:".
  release_sources("pad" + std::to_string(id) + ":");
  if (auto it = pads_.find(id); it != pads_.end()) {
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
  }
}

void Controls::on_pad_axis(const SDL_ControllerAxisEvent& ev) {
  // The axis runs from -32768 to 32767, so full left would come out slightly below -1 without the
  // clamp.
  const float v = std::max(-1.f, ev.value / 32767.f);
  const SDL_JoystickID id = ev.which;
  switch (ev.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      // Both directions are updated on each event with opposite signs: at v = -0.5 left receives
      // 0.5 and right -0.5, so a stick flicked across the centre also lets go of the side it left.
      band(pad_source(id, "left"), "turn-left", -v);
      band(pad_source(id, "right"), "turn-right", v);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      // SDL's vertical axis grows downwards, so pushing the stick forward gives a negative v,
      // turned positive here.
      band(pad_source(id, "forward"), "move", -v);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      band(pad_source(id, "trigger"), "sprint", v);
      break;
    default:
      break;
  }
}

FrontAction Controls::on_pad_button(const SDL_ControllerButtonEvent& ev) {
  const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
  const auto button = static_cast<SDL_GameControllerButton>(ev.button);
  if (down && button == SDL_CONTROLLER_BUTTON_BACK) return FrontAction::ToggleHelp;
  // The name depends only on the controller and the button, so the release builds the same source
  // as the press.
  const std::string source = pad_source(ev.which, SDL_GameControllerGetStringForButton(button));
  if (auto it = pad_actions_.find(button); it != pad_actions_.end()) act(source, it->second, down);
  for (auto& [b, k] : kPad)
    if (b == button) fixed_key(source, k, down);
  return FrontAction::None;
}

// Pointers end with Cancel rather than Up, so the made-up position 0, 0 is not reported as a lift
// there. Fingers still on the glass lose their numbers, and their later moves and lifts are
// ignored until they touch again. next_finger_ keeps counting, so a new touch does not take over a
// cancelled number.
void Controls::release_all() {
  release_held();
  eng::Input& in = eng::Input::of(engine_);
  if (mouse_down_) in.feed_pointer({kMouseFinger, eng::PointerEvent::Phase::Cancel, 0, 0});
  mouse_down_ = false;
  for (auto& [f, id] : fingers_) in.feed_pointer({id, eng::PointerEvent::Phase::Cancel, 0, 0});
  fingers_.clear();
}

}  // namespace app::sdl
