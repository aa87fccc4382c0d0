#include "game/ui/pause_menu.h"

#include "platform/core/handles.h"

namespace game {

void PauseMenu::awake() { eng::claim_handle(pm, this); }

ENG_REGISTER_COMPONENT(PauseMenu);

}  // namespace game
