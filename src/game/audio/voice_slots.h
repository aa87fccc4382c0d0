// The creature voices: each calling kind has three sound sources, and a creature that
// wakes takes the next free one for as long as it is awake. The director keeps the table;
// the creatures reach it through this small interface, so audio never needs to know the
// creature classes.
#pragma once

#include "platform/core/component.h"

namespace game {

// The kinds that hold voice slots, one table each.
enum class Voice { Mouse, Bird, Boar, Fox, Bunny };

// What the table knows of a creature: whether it holds a slot, and which.
class VoiceHolder : public eng::Component {
 public:
  bool AudioPlaying = false;
  int WhichAp = 0;
};

}  // namespace game
