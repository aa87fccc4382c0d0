// The creature side of the sound-slot protocol, and the scent marks creatures drop.
// Included by the creatures' .cpp files only (the director's header includes theirs).
#pragma once

#include <vector>

#include "game/audio/audio_manager.h"

namespace game::voices {

// Takes a slot of a kind whose count is `count` and whose holders are `holders`, if one
// is free (count 2 or less): the slot index is the count. A holder table shorter than
// the count is not written past its end; the slot is still held.
template <class C>
bool take(std::vector<eng::Ref<C>>& holders, int& count, C* self, int& WhichAp,
          bool& AudioPlaying) {
  if (count > 2) return false;
  WhichAp = count;
  if (count >= 0 && static_cast<size_t>(count) < holders.size()) holders[count] = self;
  count += 1;
  AudioPlaying = true;
  return true;
}

template <class C>
void release(std::vector<eng::Ref<C>>& holders, int& count, int WhichAp, bool& AudioPlaying) {
  if (!AudioPlaying) return;
  if (WhichAp >= 0 && static_cast<size_t>(WhichAp) < holders.size()) holders[WhichAp] = nullptr;
  count -= 1;
  AudioPlaying = false;
}

// Sets `clip_index` of `clips` on the source in slot `slot` and plays it. A slot or a
// clip index past the end of its list plays nothing. A negative volume leaves the
// source's own.
inline void play(std::vector<AudioManager::Source>& sources, const AudioManager::Clips& clips,
                 int slot, int clip_index, float volume = -1) {
  if (slot < 0 || static_cast<size_t>(slot) >= sources.size()) return;
  if (clip_index < 0 || static_cast<size_t>(clip_index) >= clips.size()) return;
  eng::AudioSource* s = sources[slot].get();
  if (!s) return;
  if (volume >= 0) s->volume = volume;
  s->clip = clips[clip_index];
  s->Play();
}

// Places a free mark at the creature's position and rotation and activates it.
inline void drop_mark(eng::GameObject* mark, const eng::GameObject& at) {
  mark->set_position(at.position());
  mark->set_rotation(at.rotation());
  mark->set_active(true);
}

}  // namespace game::voices
