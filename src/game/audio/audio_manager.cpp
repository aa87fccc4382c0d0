#include "game/audio/audio_manager.h"

#include "platform/core/handles.h"

namespace game {

void AudioManager::awake() { eng::claim_handle(am, this); }

ENG_REGISTER_COMPONENT(AudioManager);

}  // namespace game
