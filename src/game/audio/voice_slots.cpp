#include "game/audio/audio_manager.h"

#include <algorithm>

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
  // Taking the entry at the count would share it with a holder left above a gap
  // ([empty, B, C] with count 2), and the release of either would then empty the entry
  // the other still plays on.
  int slot = t.count;
  for (size_t i = 0; i < t.holders.size() && i < 3; ++i)
    if (!t.holders[i]) {
      slot = static_cast<int>(i);
      break;
    }
  h.WhichAp = slot;
  if (slot >= 0 && static_cast<size_t>(slot) < t.holders.size()) t.holders[slot] = &h;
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

void AudioManager::pack(Voice kind) {
  Table t = table(kind);
  const size_t n = std::min<size_t>(t.holders.size(), 3);
  size_t low = 0;  // the lowest entry not yet filled
  for (size_t i = 0; i < n; ++i) {
    VoiceHolder* h = t.holders[i].get();
    if (!h) continue;
    if (i != low) {
      t.holders[low] = h;
      t.holders[i] = nullptr;
      h->WhichAp = static_cast<int>(low);
    }
    ++low;
  }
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
