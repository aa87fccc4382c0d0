// The creature spawner and the population counts.
#pragma once

#include "platform/core/engine.h"

namespace game {

class EnemySpawns : public eng::Component {
  ENG_COMPONENT(EnemySpawns)
 public:
  static inline eng::Ref<EnemySpawns> es;
  int enemyamt = 0;  // counted creatures alive: mice, birds, bunnies, boars, foxes
  int eamt = 0;      // boars and foxes
  int Namt = 0;      // butterflies, bees and lizards

  template <class V>
  void fields(V& v) {
    v("enemyamt", enemyamt);
    v("eamt", eamt);
    v("Namt", Namt);
  }

  void awake() override;
};

}  // namespace game
