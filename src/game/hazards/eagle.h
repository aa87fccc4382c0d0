// The eagle: now and then it circles over the snake for thirty seconds; a snake not in
// cover when the visit ends is taken by a second, diving eagle, which ends the run.
#pragma once

#include <string>
#include <vector>

#include "game/snake/snek_head.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace game {

// The appearance timer.
class EagleT : public eng::Component {
  ENG_COMPONENT(EagleT)
 public:
  eng::Ref<eng::GameObject> eagles;  // the circling eagle

  template <class V>
  void fields(V& v) {
    v("ETimer", ETimer);
    v("ECooldown", ECooldown);
    v("eagles", eagles);
  }

  void start() override;
  void update() override;
  void EagleTi();

 private:
  float ETimer = 0;
  float ECooldown = 0;
};

// The circling eagle, flying between two waypoints.
class Eagle : public eng::Component {
  ENG_COMPONENT(Eagle)
 public:
  std::vector<eng::Ref<eng::GameObject>> points;
  int current = 0;
  float moveSpeed = 0;
  eng::Ref<eng::GameObject> EagleR;  // the diving eagle
  eng::Ref<eng::AudioSource> EAs;    // its call
  eng::Ref<eng::AudioSource> EWs;    // its wings
  eng::Ref<eng::GameObject> eagleshadowpoint;

  template <class V>
  void fields(V& v) {
    v("points", points);
    v("current", current);
    v("moveSpeed", moveSpeed);
    v("EagleR", EagleR);
    v("EAs", EAs);
    v("EWs", EWs);
    v("eagleshadowpoint", eagleshadowpoint);
  }

  void on_enable() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine Changer();
  eng::Routine Thing();
  eng::Routine Flap();
};

// The diving eagle.
class ER : public eng::Component {
  ENG_COMPONENT(ER)
 public:
  eng::Ref<SnekHead> snek;
  float moveSpeed = 0;
  eng::Ref<eng::GameObject> WholeSnek;
  eng::Ref<eng::GameObject> OffCamera;
  eng::Ref<eng::GameObject> Target;
  int spawn = 0;
  std::string LeveltoLoad;

  template <class V>
  void fields(V& v) {
    v("snek", snek);
    v("moveSpeed", moveSpeed);
    v("WholeSnek", WholeSnek);
    v("OffCamera", OffCamera);
    v("Target", Target);
    v("spawn", spawn);
    v("LeveltoLoad", LeveltoLoad);
  }

  void update() override;
  eng::Routine Yo();

 private:
  void strike();
};

}  // namespace game
