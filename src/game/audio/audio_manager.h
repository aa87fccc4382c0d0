// The audio director: the shared sound sources, the creature voice slots and the
// ambient sounds.
#pragma once

#include <vector>

#include "game/creatures/boar.h"
#include "game/creatures/bun.h"
#include "game/creatures/mouse.h"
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
  // and release their slots themselves.
  std::vector<eng::Ref<Mouse>> cmice = std::vector<eng::Ref<Mouse>>(3);
  std::vector<eng::Ref<Mouse>> cbirb = std::vector<eng::Ref<Mouse>>(3);
  std::vector<eng::Ref<Boar>> cboar = std::vector<eng::Ref<Boar>>(3);
  std::vector<eng::Ref<Boar>> cfox = std::vector<eng::Ref<Boar>>(3);
  std::vector<eng::Ref<Bun>> cbun = std::vector<eng::Ref<Bun>>(3);
  // How many creatures of each kind hold a voice slot (bees: how many bees there are).
  int MouseHm = 0, BirbHm = 0, BeeHm = 0, BoarHm = 0, FoxHm = 0, BunHm = 0;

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
  }

  void awake() override;
};

}  // namespace game
