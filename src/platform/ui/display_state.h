// A window onto the display service for the state dump and --set: a scene that carries
// one shows the screen size, quality level, cursor visibility and the quit request in
// every dump. Its fields are refreshed after every frame's deferred work (on_late), and
// a qualityLevel or cursorVisible written from outside (--set, the input script) is
// handed to the service there first. The screen size and the quit request are only
// shown: the front end owns the first, Application::Quit the second.
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace eng {

class DisplayState : public Component {
  ENG_COMPONENT(DisplayState)
 public:
  int screenWidth = 0, screenHeight = 0;
  int qualityLevel = 0;
  bool cursorVisible = true;
  bool quitRequested = false;

  template <class V>
  void fields(V& v) {
    v("screenWidth", screenWidth);
    v("screenHeight", screenHeight);
    v("qualityLevel", qualityLevel);
    v("cursorVisible", cursorVisible);
    v("quitRequested", quitRequested);
  }

  void awake() override;
  // Pushes what was written from outside, then mirrors the service.
  void refresh();

 private:
  bool mirrored_ = false;
  int shown_quality_ = 0;
  bool shown_cursor_ = true;
};

// Marks an on-screen control that only a touch screen needs (the joysticks, the turn and
// bite buttons): it and what is below it are not drawn while the display service says
// touch controls are hidden. It still takes fingers, so a first touch finds it.
class TouchControl final : public Component {
  ENG_COMPONENT(TouchControl)
};

// A button's way to ask the front end for one of its own panels (the desktop
// preferences): a Button with callTarget this and callName "Open". A front end without
// that panel ignores the request.
class FrontPanel : public Component {
  ENG_COMPONENT(FrontPanel)
 public:
  std::string panel = "preferences";

  template <class V>
  void fields(V& v) {
    v("panel", panel);
  }

  void Open();
};

}  // namespace eng
