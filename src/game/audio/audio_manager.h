// The audio director: the shared sound sources, the creature voice slots and the
// ambient sounds.
#pragma once

#include <vector>

#include "game/audio/voice_slots.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace game {

class AudioManager : public eng::Component {
  ENG_COMPONENT(AudioManager)
 public:
  static inline eng::Ref<AudioManager> am;
  using Source = eng::Ref<eng::AudioSource>;
  using Clips = std::vector<eng::AudioClip>;

  // Single sound sources.
  Source ConstrictS, EggAs, Qte, PointAs, loveAs, ButtonsAs, WindAs, BrAs, CrAs, BarrAs, AchAs,
      MusicAs;
  // Three sources per creature kind, indexed by the creature's voice slot.
  std::vector<Source> BeeAs, MouseAs, BirbAs, BoarAs, FoxAs, BunAs;
  // Clip lists.
  Clips MouseSo, BirbSo, BoarSo, FoxSo, BunSo, QteSo, Pclipo;
  // Who holds each voice slot, by slot index; empty entries are free. The creatures take
  // and release their slots themselves, through take_voice and release_voice.
  using Holders = std::vector<eng::Ref<VoiceHolder>>;
  Holders cmice = Holders(3), cbirb = Holders(3), cboar = Holders(3), cfox = Holders(3),
          cbun = Holders(3);
  // How many creatures of each kind hold a voice slot (bees: how many bees there are).
  int MouseHm = 0, BirbHm = 0, BeeHm = 0, BoarHm = 0, FoxHm = 0, BunHm = 0;
  int whichE = 0;  // the next environment sound: 0 CrAs, 1 BrAs

  template <class V>
  void fields(V& v) {
    v("ConstrictS", ConstrictS);
    v("EggAs", EggAs);
    v("Qte", Qte);
    v("PointAs", PointAs);
    v("loveAs", loveAs);
    v("ButtonsAs", ButtonsAs);
    v("WindAs", WindAs);
    v("BrAs", BrAs);
    v("CrAs", CrAs);
    v("BarrAs", BarrAs);
    v("AchAs", AchAs);
    v("MusicAs", MusicAs);
    v("BeeAs", BeeAs);
    v("MouseAs", MouseAs);
    v("BirbAs", BirbAs);
    v("BoarAs", BoarAs);
    v("FoxAs", FoxAs);
    v("BunAs", BunAs);
    v("MouseSo", MouseSo);
    v("BirbSo", BirbSo);
    v("BoarSo", BoarSo);
    v("FoxSo", FoxSo);
    v("BunSo", BunSo);
    v("QteSo", QteSo);
    v("Pclipo", Pclipo);
    v("cmice", cmice);
    v("cbirb", cbirb);
    v("cboar", cboar);
    v("cfox", cfox);
    v("cbun", cbun);
    v("MouseHm", MouseHm);
    v("BirbHm", BirbHm);
    v("BeeHm", BeeHm);
    v("BoarHm", BoarHm);
    v("FoxHm", FoxHm);
    v("BunHm", BunHm);
    v("whichE", whichE);
  }

  static constexpr int kPickupClips = 4;

  void awake() override;
  void start() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine Wind();
  eng::Routine Renviro();
  eng::Routine WTF();

  // Gives `h` a slot of its kind if one is free (two or fewer held): the lowest empty
  // entry, which in a packed table is the count held before. A creature is never given an
  // entry another still holds. A holder list with no empty entry (shorter than three) is
  // not written past its end; the slot is still held.
  bool take_voice(Voice kind, VoiceHolder& h);
  // Gives back the slot `h` holds, if it holds one.
  void release_voice(Voice kind, VoiceHolder& h);
  // Sets clip `clip` of the kind's clips on the source of slot `slot` and plays it. A slot
  // or clip index past the end of its list plays nothing; a negative volume leaves the
  // source's own.
  void play_voice(Voice kind, int slot, int clip, float volume = -1);

  // As many bee hum layers as there are humming bees.
  void hum();
  // Moves holders down into empty entries below them, so the held entries are 0 to
  // count - 1.
  void pack(Voice kind);

 private:
  struct Table {
    Holders& holders;
    int& count;
    std::vector<Source>& sources;
    const Clips& clips;
  };
  Table table(Voice kind);
};

}  // namespace game
