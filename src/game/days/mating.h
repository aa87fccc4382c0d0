// The mate: a second snake brought in on the mate days. She wanders in loops, stands
// still while the player is near, and mates once: twenty seconds with both heads held
// together and driven by her mating animation, then hearts, offspring, and she leaves.
#pragma once

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace game {

class MatingInitiate;

class SnekHead1 : public eng::Component {
  ENG_COMPONENT(SnekHead1)
 public:
  float fSpeed = 6;
  bool moving = false;
  eng::Ref<eng::Animator> Hanim;
  eng::Ref<MatingInitiate> mi;
  eng::Ref<eng::GameObject> HanimT;
  eng::Ref<eng::GameObject> hanimg;
  bool turning = false;
  bool stop = false;
  int spawn = 0;
  bool mating = false;
  int spawn1 = 0;
  eng::Ref<eng::GameObject> hearta;
  eng::Ref<eng::GameObject> wholesnake;
  bool leave = false;

  template <class V>
  void fields(V& v) {
    v("fTurnRate", fTurnRate);
    v("fSpeed", fSpeed);
    v("moving", moving);
    v("Hanim", Hanim);
    v("mi", mi);
    v("HanimT", HanimT);
    v("hanimg", hanimg);
    v("turning", turning);
    v("stop", stop);
    v("spawn", spawn);
    v("mating", mating);
    v("spawn1", spawn1);
    v("hearta", hearta);
    v("wholesnake", wholesnake);
    v("leave", leave);
  }

  void start() override;
  void update() override;

  eng::Routine SnakeWander();
  eng::Routine Mating();

 private:
  void begin_mating();
  void hold_player();
  void wander_step(float dt);
  void go_away();
  void end_mating();

  float fTurnRate = 120;
  bool removal_scheduled_ = false;
};

class MatingInitiate : public eng::Component {
  ENG_COMPONENT(MatingInitiate)
 public:
  eng::Ref<SnekHead1> sh1;
  bool canMate = false;
  eng::Ref<eng::GameObject> matepoint;
  bool mating = false;
  eng::Ref<eng::GameObject> mater;
  int spawn = 0;

  template <class V>
  void fields(V& v) {
    v("sh1", sh1);
    v("canMate", canMate);
    v("matepoint", matepoint);
    v("mating", mating);
    v("mater", mater);
    v("spawn", spawn);
  }

  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
};

}  // namespace game
