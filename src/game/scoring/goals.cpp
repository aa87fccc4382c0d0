#include "game/scoring/goals.h"

#include "platform/core/handles.h"

namespace game {

void Goals::awake() { eng::claim_handle(gols, this); }

ENG_REGISTER_COMPONENT(Goals);

}  // namespace game
