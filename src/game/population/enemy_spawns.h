// The creature spawner and the population counts.
#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace game {

class EnemySpawns : public eng::Component {
  ENG_COMPONENT(EnemySpawns)
 public:
  static inline eng::Ref<EnemySpawns> es;
  static constexpr int kSpawnPoints = 136;
  static constexpr int kCountedKinds = 3;
  static constexpr int kAmbientKinds = 5;
  static constexpr int kCountedCap = 100;
  static constexpr int kAmbientCap = 150;

  std::vector<eng::Ref<eng::GameObject>> spawns;  // at least 136
  std::vector<eng::Ref<eng::GameObject>> enemy;   // templates of counted creatures, at least 3
  int which = 0;
  int Nwhich = 0;
  int whichE = 0;
  int enemyamt = 0;  // counted creatures alive: mice, birds, bunnies, boars, foxes
  int Namt = 0;      // butterflies, bees and lizards made
  int whichN = 0;
  int eamt = 0;  // boars and foxes
  std::vector<eng::Ref<eng::GameObject>> Nenemy;  // templates of ambient creatures, at least 5

  template <class V>
  void fields(V& v) {
    v("spawns", spawns);
    v("enemy", enemy);
    v("which", which);
    v("Nwhich", Nwhich);
    v("whichE", whichE);
    v("enemyamt", enemyamt);
    v("Namt", Namt);
    v("whichN", whichN);
    v("eamt", eamt);
    v("Nenemy", Nenemy);
  }

  void awake() override;
  void start() override;
  void validate(std::vector<std::string>& problems) const override;

  // Each makes at most one creature, below its cap.
  void spawn();
  void spawnN();

  eng::Routine SpawnShit();

 private:
  // A copy of `tmpl` at spawn point `point`, with the spawner's rotation, at the top of
  // the scene. An empty template or point makes nothing.
  void make(const std::vector<eng::Ref<eng::GameObject>>& templates, int kind, int point);
};

}  // namespace game
