// The window's controls: keyboard, mouse, touch and game controller, all turned into
// what eng::Input takes (keys, the named on-screen controls, fingers). Nothing here
// knows the game; controls are reached by their names in the scene data.
//
// The keys and buttons of the actions below are the player's preferences (defaults shown):
//   turn A / D             "turn-left" / "turn-right"     held while the key is
//   crawl W                "move" held straight up
//   sprint Left Shift      "sprint" held straight up
//   bite Space             "bite"
//   interact E             "interact"
//   arrows                 "arrow-up" ... and the Up/Down/Left/Right keys
//   scent view Tab         "scent-on" and "scent-off" in turn
//   pause Escape           the Escape key (also Backspace, Left Ctrl as themselves)
//   controller: left stick turns (sideways) and crawls (forward), right trigger
//   sprints, A bites, X interacts, Y scent view, B Backspace, D-pad the arrows,
//   Start pauses (Escape), Back shows the help.
//
// The rules every front end shares (app::Bindings): each source holds a control through
// press/hold/release like a finger does; a control held by two sources (a key and the
// stick) is let go only when both have let go.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/input/bindings.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace app::sdl {

// What the front end itself does with a key or button.
enum class FrontAction : uint8_t { None, ToggleHelp, ToggleFullscreen, SaveRecording };

class Controls : private Bindings {
 public:
  explicit Controls(eng::Engine& e);
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  // `out_w`, `out_h`: the drawing surface in pixels; `win_w`, `win_h`: the window in
  // the points that mouse events use (they differ on high-density screens).
  FrontAction handle(const SDL_Event& ev, int out_w, int out_h, int win_w, int win_h);

  // Everything held lets go: keys, controls, fingers (the window lost focus).
  void release_all();

  // After each frame: an on-screen scent button pressed by a finger moves the Tab
  // toggle along, so the next Tab does what the player expects.
  using Bindings::after_frame;

  // The rebindable actions (Preferences): action -> SDL scancode name, and action ->
  // SDL controller button name. Everything held lets go. Returns the names SDL does not
  // know (those actions stay unbound).
  std::vector<std::string> set_bindings(const std::map<std::string, std::string>& keys,
                                        const std::map<std::string, std::string>& buttons);

  // Opens controllers plugged in before the window opened.
  void open_controllers();

  // Sources that hold controls, keys, the mouse and fingers down (for tests).
  size_t held_count() const;

 private:
  // Window points to drawing-surface pixels, per axis.
  struct PixelScale {
    float x = 1, y = 1;
  };
  static PixelScale points_to_pixels(int out_w, int out_h, int win_w, int win_h);

  FrontAction on_key(const SDL_KeyboardEvent& ev);
  void on_mouse_button(const SDL_MouseButtonEvent& ev, PixelScale px);
  void on_mouse_motion(const SDL_MouseMotionEvent& ev, PixelScale px);
  void on_finger(const SDL_TouchFingerEvent& ev, int out_w, int out_h);
  void on_pad_added(int device_index);
  void on_pad_removed(SDL_JoystickID id);
  void on_pad_axis(const SDL_ControllerAxisEvent& ev);
  FrontAction on_pad_button(const SDL_ControllerButtonEvent& ev);
  int finger_id(SDL_FingerID f, bool create);

  bool mouse_down_ = false;
  std::map<SDL_FingerID, int> fingers_;
  int next_finger_ = 1;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_Scancode, std::string> key_actions_;
  std::map<SDL_GameControllerButton, std::string> pad_actions_;
};

}  // namespace app::sdl
