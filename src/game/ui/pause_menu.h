// The pause menu. The snake's head reads `paused` every frame.
#pragma once

#include "platform/core/engine.h"

namespace game {

class PauseMenu : public eng::Component {
  ENG_COMPONENT(PauseMenu)
 public:
  static inline eng::Ref<PauseMenu> pm;
  bool paused = false;

  template <class V>
  void fields(V& v) {
    v("paused", paused);
  }

  void awake() override;
};

}  // namespace game
