// Goals and challenges. Until their rules arrive, the flags the capture raises.
#pragma once

#include "platform/core/engine.h"

namespace game {

class Goals : public eng::Component {
  ENG_COMPONENT(Goals)
 public:
  static inline eng::Ref<Goals> gols;
  bool mouseB = false;  // a mouse was eaten
  bool birdB = false;   // a bird was eaten
  int matetimes = 0;    // matings completed

  template <class V>
  void fields(V& v) {
    v("mouseB", mouseB);
    v("birdB", birdB);
    v("matetimes", matetimes);
  }

  void awake() override;
};

}  // namespace game
