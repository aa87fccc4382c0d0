#include "game/audio/audio_manager.h"

#include <string>

#include "game/authored.h"
#include "platform/core/handles.h"

namespace game {

void AudioManager::awake() { eng::claim_handle(am, this); }

void AudioManager::start() {
  // A director without the ambient sources (the small scenes) has no ambience to time,
  // and its draws would only shift the scene's random sequence.
  if (WindAs) start_routine("Wind", Wind());
  if (CrAs || BrAs) start_routine("Renviro", Renviro());
  start_routine("WTF", WTF());
}

namespace {
void stop_if_playing(const AudioManager::Source& s) {
  if (playing(s)) s->Stop();
}
}  // namespace

eng::Routine AudioManager::Wind() {
  for (;;) {
    co_await eng::seconds(engine().random_range(100, 600));
    play(WindAs);
  }
}

eng::Routine AudioManager::Renviro() {
  for (;;) {
    whichE = engine().random_range(0, 2);
    co_await eng::seconds(engine().random_range(50, 150));
    if (whichE == 0) play(CrAs);
    if (whichE == 1) play(BrAs);
  }
}

eng::Routine AudioManager::WTF() {
  for (;;) {
    hum();
    for (Voice k : {Voice::Mouse, Voice::Bird, Voice::Boar, Voice::Fox, Voice::Bunny}) pack(k);
    co_await eng::seconds(0.5);
  }
}

void AudioManager::hum() {
  // Layers past the authored ones are not there to play or stop.
  static const Source none;
  auto layer = [&](size_t i) -> const Source& { return i < BeeAs.size() ? BeeAs[i] : none; };
  if (BeeHm <= 0 && (playing(layer(0)) || playing(layer(1)) || playing(layer(2))))
    for (size_t i = 0; i < 3; ++i) stop_if_playing(layer(i));
  if (BeeHm >= 1 && !playing(layer(0))) {
    play(layer(0));
    stop_if_playing(layer(1));
    stop_if_playing(layer(2));
  }
  // Started again together, so the layers run in step.
  if (BeeHm >= 2 && !playing(layer(1))) {
    play(layer(0));
    play(layer(1));
    stop_if_playing(layer(2));
  }
  if (BeeHm >= 3 && !playing(layer(2))) {
    play(layer(0));
    play(layer(1));
    play(layer(2));
  }
}

void AudioManager::validate(std::vector<std::string>& problems) const {
  // What is authored must be whole: a kind's slot sources and the hum layers three each,
  // and the clip lists that an authored source plays from as long as their rules read.
  auto need = [&](const char* field, size_t have, size_t n) {
    if (have < n)
      problems.push_back(std::string(field) + ": needs " + std::to_string(n) + ", found " +
                         std::to_string(have));
  };
  const std::pair<const char*, const std::vector<Source>*> slots[] = {
      {"BeeAs", &BeeAs}, {"MouseAs", &MouseAs}, {"BirbAs", &BirbAs},
      {"BoarAs", &BoarAs}, {"FoxAs", &FoxAs},   {"BunAs", &BunAs}};
  for (auto& [name, list] : slots)
    if (!list->empty()) need(name, list->size(), 3);
  if (PointAs) need("Pclipo", Pclipo.size(), kPickupClips);
  if (Qte) need("QteSo", QteSo.size(), 2);
  if (!MouseAs.empty()) need("MouseSo", MouseSo.size(), 2);
  if (!BoarAs.empty()) need("BoarSo", BoarSo.size(), 3);
  if (!FoxAs.empty()) need("FoxSo", FoxSo.size(), 2);
}

ENG_REGISTER_COMPONENT(AudioManager);

}  // namespace game
