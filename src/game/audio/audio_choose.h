// Plays its own sound source once, before its first frame.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace game {

class AudioChoose : public eng::Component {
  ENG_COMPONENT(AudioChoose)
 public:
  eng::Ref<eng::AudioSource> As;

  template <class V>
  void fields(V& v) {
    v("As", As);
  }

  void start() override {
    if (eng::AudioSource* s = As.get()) s->Play();
  }
};

}  // namespace game
