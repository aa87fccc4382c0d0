// Burrows and the night: a snake that goes into a burrow and presses interact sleeps
// through a nine-second night into the next day; on day 20 the burrow ends the run with
// the end cutscene, which CutsceneEnd drives.
#pragma once

#include <string>
#include <vector>

#include "game/snake/snek_head.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace game {

class Burrow2 : public eng::Component {
  ENG_COMPONENT(Burrow2)
 public:
  // The day whose burrow ends the run.
  static constexpr int kLastDay = 20;

  eng::Ref<eng::GameObject> burrowI;  // shown while the snake is inside
  eng::Ref<eng::Animator> lightanim;  // the scene light: "Change" pulsed at nightfall
  eng::Ref<eng::Animator> anim;       // "Back" while the snake is inside
  bool change = false;
  eng::Ref<SnekHead> sh;
  eng::Ref<eng::GameObject> movep;  // where the head rests during the night
  bool so = false;
  bool canreturn = false;
  std::vector<int> currentI;  // per day: the first time slot of the next day
  eng::Ref<eng::CircleCollider2D> circ;
  bool tree = false;
  bool cangoin = false;
  bool Tests = false;
  std::string LevelToLoad;
  int Espawn = 0;

  template <class V>
  void fields(V& v) {
    v("burrowI", burrowI);
    v("lightanim", lightanim);
    v("anim", anim);
    v("change", change);
    v("sh", sh);
    v("movep", movep);
    v("so", so);
    v("canreturn", canreturn);
    v("currentI", currentI);
    v("circ", circ);
    v("tree", tree);
    v("cangoin", cangoin);
    v("Tests", Tests);
    v("LevelToLoad", LevelToLoad);
    v("Espawn", Espawn);
  }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine Goin();
  eng::Routine GoinT();
  eng::Routine Getout();

 private:
  void went_in();
  void came_out();
  void going_in();
  void settle_in(bool disable_interact);
};

class CutsceneEnd : public eng::Component {
  ENG_COMPONENT(CutsceneEnd)
 public:
  std::string levelToLoad;
  eng::Ref<eng::GameObject> challenge, ps, FinishB;

  template <class V>
  void fields(V& v) {
    v("levelToLoad", levelToLoad);
    v("challenge", challenge);
    v("ps", ps);
    v("FinishB", FinishB);
  }

  void start() override;
  void update() override;

  eng::Routine EndThing();
};

}  // namespace game
