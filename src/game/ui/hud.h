// The in-game HUD: meter bars, prompts that follow world objects, and the wide-screen
// layout switch.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace game {

// The bars are filled from fhs(), started once, and not from update(). Meters run from 0 to 100
// and fills from 0 to 1, so 25 fills a quarter.
class FH : public eng::Component {
  ENG_COMPONENT(FH)
 public:
  eng::Ref<eng::Image> food, drink, health, energy;

  template <class V>
  void fields(V& v) {
    v("food", food);
    v("drink", drink);
    v("health", health);
    v("energy", energy);
  }

  void start() override;
  eng::Routine fhs();
};

class Text2Ws : public eng::Component {
  ENG_COMPONENT(Text2Ws)
 public:
  eng::Ref<eng::Text> burrow, drink;
  // When set, contact with water or a burrow no longer switches the prompts; the text still
  // follows Target.
  bool toot = false;
  eng::Ref<eng::Canvas> canvas;
  // Lets the burrow text show the head's On flag, but only while the head's toggle is set.
  bool other = false;
  eng::Ref<eng::GameObject> Target;

  template <class V>
  void fields(V& v) {
    v("burrow", burrow);
    v("drink", drink);
    v("toot", toot);
    v("canvas", canvas);
    v("other", other);
    v("Target", Target);
  }

  void update() override;
};

class ARhelp : public eng::Component {
  ENG_COMPONENT(ARhelp)
 public:
  eng::Ref<eng::GameObject> fuckbigphones;

  template <class V>
  void fields(V& v) {
    v("fuckbigphones", fuckbigphones);
  }

  void start() override;
};

}  // namespace game
