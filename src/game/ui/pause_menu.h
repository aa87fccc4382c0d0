// The pause menu, the display panel it opens, and the component beside every canvas that
// applies the saved screen scaling. The snake's head reads `paused` every frame, through
// PauseState.
#pragma once

#include <string>

#include "game/run/play_state.h"
#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace game {

class PauseMenu : public PauseState {
  ENG_COMPONENT(PauseMenu)
 public:
  eng::Ref<eng::GameObject> Pausem;  // the pause panel
  bool On2 = false;  // keyboard navigation; Backspace clears it while paused
  eng::Ref<eng::GameObject> controlmenu;
  eng::Ref<eng::GameObject> MenuGo, QuitGo;  // markers of the menu and quit buttons
  // Markers of the resume button on the pause panel and the pause button on the HUD: a
  // touch screen without a back key has no other way in or out of the pause.
  eng::Ref<eng::GameObject> ResumeGo, PauseGo;
  std::string levelToLoad;  // the menu scene

  template <class V>
  void fields(V& v) {
    v("Pausem", Pausem);
    v("paused", paused);
    v("On2", On2);
    v("controlmenu", controlmenu);
    v("MenuGo", MenuGo);
    v("QuitGo", QuitGo);
    v("ResumeGo", ResumeGo);
    v("PauseGo", PauseGo);
    v("levelToLoad", levelToLoad);
  }

  void awake() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

 private:
  void toggle_on_back_key();
  void follow_buttons();
  void hold_time();
};

// The display panel: screen scaling in whole steps and the graphics quality level.
class TestC : public eng::Component {
  ENG_COMPONENT(TestC)
 public:
  eng::Ref<eng::CanvasScaler> cs;
  float Change = 10;  // screen scaling, 0 to 10
  eng::Ref<eng::Text> Number;
  int screensize = 0;
  int qualityLevel = 0;

  template <class V>
  void fields(V& v) {
    v("cs", cs);
    v("Change", Change);
    v("Number", Number);
    v("screensize", screensize);
    v("qualityLevel", qualityLevel);
  }

  void start() override;
  void update() override;

  void ScreenUp();
  void ScreenDown();
  void VLow();
  void Low();
  void Med();
  void High();
};

// Beside a canvas: applies the saved scaling when the scene starts.
class Csca : public eng::Component {
  ENG_COMPONENT(Csca)
 public:
  eng::Ref<eng::CanvasScaler> cs;
  int qualityLevel = 0;

  template <class V>
  void fields(V& v) {
    v("cs", cs);
    v("qualityLevel", qualityLevel);
  }

  void start() override;
};

}  // namespace game
