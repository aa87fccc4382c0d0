#include "game/audio/audio_manager.h"

namespace game {

AudioManager::Table AudioManager::table(Voice kind) {
  switch (kind) {
    case Voice::Mouse:
      return {cmice, MouseHm, MouseAs, MouseSo};
    case Voice::Bird:
      return {cbirb, BirbHm, BirbAs, BirbSo};
    case Voice::Boar:
      return {cboar, BoarHm, BoarAs, BoarSo};
    case Voice::Fox:
      return {cfox, FoxHm, FoxAs, FoxSo};
    case Voice::Bunny:
      break;
  }
  return {cbun, BunHm, BunAs, BunSo};
}

bool AudioManager::take_voice(Voice kind, VoiceHolder& h) {
  Table t = table(kind);
  if (t.count > 2) return false;
  h.WhichAp = t.count;
  if (t.count >= 0 && static_cast<size_t>(t.count) < t.holders.size()) t.holders[t.count] = &h;
  t.count += 1;
  h.AudioPlaying = true;
  return true;
}

void AudioManager::release_voice(Voice kind, VoiceHolder& h) {
  if (!h.AudioPlaying) return;
  Table t = table(kind);
  if (h.WhichAp >= 0 && static_cast<size_t>(h.WhichAp) < t.holders.size())
    t.holders[h.WhichAp] = nullptr;
  t.count -= 1;
  h.AudioPlaying = false;
}

void AudioManager::play_voice(Voice kind, int slot, int clip, float volume) {
  Table t = table(kind);
  if (slot < 0 || static_cast<size_t>(slot) >= t.sources.size()) return;
  if (clip < 0 || static_cast<size_t>(clip) >= t.clips.size()) return;
  eng::AudioSource* s = t.sources[slot].get();
  if (!s) return;
  if (volume >= 0) s->volume = volume;
  s->clip = t.clips[clip];
  s->Play();
}

}  // namespace game
