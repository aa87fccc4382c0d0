/*
 * Registers the five pool components, whose behaviour comes from the template in the header.
 */
#include "game/population/object_pooler.h"

namespace game {

ENG_REGISTER_COMPONENT(ObjectPooler);
ENG_REGISTER_COMPONENT(ObjectPooler1);
ENG_REGISTER_COMPONENT(ObjectPooler2);
ENG_REGISTER_COMPONENT(ObjectPooler3);
ENG_REGISTER_COMPONENT(ObjectPooler4);

}  // namespace game
