// The desktop front end: a resizable SDL2 window with sound, keyboard, mouse, touch and
// game controller, around one engine.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/core/engine.h"

namespace app::sdl {

struct WindowRun {
  eng::ScreenInfo size;  // the window's first size, in points
  bool fullscreen = false;
  bool windowed = false;  // a window even when the preferences ask for full screen
  long long frames = -1;   // stop after this many frames (-1: no limit)
  double seconds = -1;     // stop once the run time reaches this (-1: no limit)
  std::string screenshot;  // a PNG of the last frame is written here when not empty
  // Loads the scene and applies --set, once the window, its screen size and the sound are
  // in place: -1 to go on, or the exit code.
  std::function<int()> prepare;
  // Before each frame, with the run time in seconds (the input script): -1 to go on, or
  // the exit code.
  std::function<int(double)> before_frame;
  // After each frame (the state hash): -1 to go on, or the exit code.
  std::function<int()> after_frame;
  // F9: saves the recording so far and says where, in a line the window shows.
  std::function<std::string()> save_recording;
  // Every step of the game is this long, so a game played in the window replays exactly.
  double fixed_dt = 1.0 / 60.0;
};

// Runs until the window is closed, the game ends the application, or --frames/--seconds
// run out. The game steps at the fixed frame time, as many steps as the real time since the
// last picture holds, capped at kMaxFrameTime, so a stall (a drag of the window, a slow
// disk) does not teleport the snake.
int run_window(eng::Engine& e, const WindowRun& hooks);

inline constexpr float kMaxFrameTime = 1.f / 20.f;

}  // namespace app::sdl
