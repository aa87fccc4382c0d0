// The ambient animals that take no part in the hunt: butterflies (and with `bee` set,
// bees) that fly on random headings, and lizards that alternate walking and resting.
#pragma once

#include "game/creatures/walker.h"

namespace game {

class Butterfly : public Walker {
  ENG_COMPONENT(Butterfly)
 public:
  bool bee = false;
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;

  template <class V>
  void fields(V& v) {
    walker_fields(v);
    v("bee", bee);
    v("sp", sp);
    v("AudioPlaying", AudioPlaying);
    v("patrolTimer", patrolTimer);
    v("patrolDuration", patrolDuration);
    v("which", which);
  }

  void start() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;
};

class Lizard : public Walker {
  ENG_COMPONENT(Lizard)
 public:
  float idleTimer = 0, idleDuration = 0;
  bool P = false;       // walking
  bool I = false;       // resting
  bool Shield = false;  // leaves "IsMoving" as authored
  float patrolTimer = 0, patrolDuration = 0;
  int which = 0;

  template <class V>
  void fields(V& v) {
    walker_fields(v);
    v("idleTimer", idleTimer);
    v("idleDuration", idleDuration);
    v("P", P);
    v("I", I);
    v("Shield", Shield);
    v("patrolTimer", patrolTimer);
    v("patrolDuration", patrolDuration);
    v("sp", sp);
    v("which", which);
  }

  void start() override;
  void update() override;

 private:
  void walk_step();
  void rest_step();
};

}  // namespace game
