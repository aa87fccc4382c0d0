// What the run's own pieces and the play read of the parts above them, without knowing
// their classes: whether play is paused (the pause menu decides), and the player's energy
// (the snake's head has it). Each is a small base of the component that knows, with the
// handle through which it is reached.
#pragma once

#include "platform/core/component.h"

namespace game {

class PauseState : public eng::Component {
 public:
  static inline eng::Ref<PauseState> pm;  // the pause menu
  bool paused = false;

  static bool play_paused() { return pm && pm->paused; }
};

class PlayerGauge : public eng::Component {
 public:
  static inline eng::Ref<PlayerGauge> player;  // the snake's head

  virtual float energy_level() const = 0;
};

}  // namespace game
