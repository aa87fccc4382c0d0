/*
 * Registers AudioChoose as a component; its behaviour is in the header.
 */
#include "game/audio/audio_choose.h"

namespace game {

ENG_REGISTER_COMPONENT(AudioChoose);

}  // namespace game
