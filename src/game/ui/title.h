// The title screen: its art fading in and pulsing, the start, quit and options markers
// that its buttons activate, and the options panel with the tutorial switch.
#pragma once

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"

namespace game {

class TitleFlashes : public eng::Component {
  ENG_COMPONENT(TitleFlashes)
 public:
  float alph1 = 0;  // alpha of the title art
  float alph2 = 0;  // alpha of the pulsing sprite
  eng::Ref<eng::SpriteRenderer> sp, sp2;
  int spawn = 2;    // the pulse starts when this becomes 0
  int swapper = 0;  // 0 rising, 1 falling
  std::string levelToLoad;
  eng::Ref<eng::GameObject> Options;
  bool On = false;  // the options panel is open
  eng::Ref<eng::AudioSource> Sas, Bas;
  eng::Ref<eng::GameObject> snoop, snoop2, snoop3;  // start, quit, options markers

  template <class V>
  void fields(V& v) {
    v("alph1", alph1);
    v("alph2", alph2);
    v("sp", sp);
    v("sp2", sp2);
    v("spawn", spawn);
    v("swapper", swapper);
    v("levelToLoad", levelToLoad);
    v("Options", Options);
    v("On", On);
    v("Sas", Sas);
    v("Bas", Bas);
    v("snoop", snoop);
    v("snoop2", snoop2);
    v("snoop3", snoop3);
  }

  void start() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine TitleApp();
  eng::Routine Enter();

 private:
  void fade();
  void pulse();
  void follow_markers();
};

class OptionsMenu : public eng::Component {
  ENG_COMPONENT(OptionsMenu)
 public:
  eng::Ref<eng::Text> Tutorial;  // the tutorial row's caption
  eng::Ref<eng::Text> on, off;   // shown while the tutorial is on / off
  int which = 0;                 // the selected row
  bool On = false;               // the tutorial is off
  eng::Ref<eng::GameObject> controlmenu;
  eng::Ref<eng::AudioSource> Bas;
  eng::Ref<TitleFlashes> tf;
  std::string tut;   // the tutorial scene
  std::string newt;  // the game scene
  bool other = false;  // a panel without the tutorial row
  bool Tut = false;    // a toggle has been asked for (by ClickSupp)
  int spawn1 = 0;      // 0 while an asked-for toggle is pending

  template <class V>
  void fields(V& v) {
    v("Tutorial", Tutorial);
    v("on", on);
    v("off", off);
    v("which", which);
    v("On", On);
    v("controlmenu", controlmenu);
    v("Bas", Bas);
    v("tf", tf);
    v("tut", tut);
    v("newt", newt);
    v("other", other);
    v("Tut", Tut);
    v("spawn1", spawn1);
  }

  void start() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

 private:
  void show_choice();
  void select_with_keys();
  void toggle_if_asked();
};

// Enabled by the tutorial button: allows exactly one toggle of the options panel.
class ClickSupp : public eng::Component {
  ENG_COMPONENT(ClickSupp)
 public:
  eng::Ref<OptionsMenu> om;

  template <class V>
  void fields(V& v) {
    v("om", om);
  }

  void on_enable() override;
  eng::Routine clicker();
};

}  // namespace game
