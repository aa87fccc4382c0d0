// Goals and challenges: the food checklist in three tiers, the egg and point milestones,
// day 20, the matings and the point target; their pop-ups and the rewards they give the
// snake. A checklist line is done when its text is green, open when white.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace game {

class Goals : public eng::Component {
  ENG_COMPONENT(Goals)
 public:
  using Obj = eng::Ref<eng::GameObject>;
  using Txt = eng::Ref<eng::Text>;
  static constexpr eng::Color kGreen{0, 1, 0, 1};
  static constexpr eng::Color kWhite{1, 1, 1, 1};
  static constexpr int kNone = 4;  // `whichCh` for a pop-up without an upgrade label

  static inline eng::Ref<Goals> gols;

  Obj goals;  // the panel
  bool On = false;
  Txt bun, mouse, bird, egg;
  Txt foodwhole, foodwhole2, foodwhole3;
  Txt mated1T, mated2T;
  Obj fw, fw2, fw3;
  std::vector<Obj> allnums;  // 8 target figures
  Txt eggN, day;
  bool mouseB = false;  // a mouse was eaten
  bool birdB = false;   // a bird was eaten
  bool test = false;    // no challenge is evaluated and the counters stay as they are
  std::vector<Txt> Aamts;  // birds, bunnies, eggs, mice
  int spawn = 0, spawn2 = 0, spawn3 = 0, spawn4 = 0, spawn5 = 0, spawn6 = 0, spawn7 = 0,
      spawn8 = 0, spawn9 = 0, spawn10 = 0;
  Txt Spos;
  bool second = false, third = false;
  Obj challenge;
  std::vector<Obj> updato;  // sprint speed, speed, cheaper sprint and lunge, cheaper nights
  int whichCh = 0;
  bool mated1 = false, mated2 = false;
  int matetimes = 0;
  Obj ps;
  Txt DayT, DayO, pointsT, pointsOT;
  Obj GoalsGo;

  template <class V>
  void fields(V& v) {
    v("goals", goals);
    v("On", On);
    v("bun", bun);
    v("mouse", mouse);
    v("bird", bird);
    v("egg", egg);
    v("foodwhole", foodwhole);
    v("foodwhole2", foodwhole2);
    v("foodwhole3", foodwhole3);
    v("mated1T", mated1T);
    v("mated2T", mated2T);
    v("fw", fw);
    v("fw2", fw2);
    v("fw3", fw3);
    v("allnums", allnums);
    v("eggN", eggN);
    v("day", day);
    v("mouseB", mouseB);
    v("birdB", birdB);
    v("test", test);
    v("Aamts", Aamts);
    v("spawn", spawn);
    v("spawn2", spawn2);
    v("spawn3", spawn3);
    v("spawn4", spawn4);
    v("spawn5", spawn5);
    v("spawn6", spawn6);
    v("spawn7", spawn7);
    v("spawn8", spawn8);
    v("spawn9", spawn9);
    v("spawn10", spawn10);
    v("Spos", Spos);
    v("second", second);
    v("third", third);
    v("challenge", challenge);
    v("updato", updato);
    v("whichCh", whichCh);
    v("mated1", mated1);
    v("mated2", mated2);
    v("matetimes", matetimes);
    v("ps", ps);
    v("DayT", DayT);
    v("DayO", DayO);
    v("pointsT", pointsT);
    v("pointsOT", pointsOT);
    v("GoalsGo", GoalsGo);
  }

  void awake() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine GoalsS();
  eng::Routine Chall();
  eng::Routine Fw();
  eng::Routine Fw2();

 private:
  // One pass of the checker, in the order its rules are written.
  void pass();
  void tier1_lines();
  void milestones();
  void tier_completions();
  void day20();
  void tier_lines();
  void matings();
  void point_target();
  void refresh_counters();
  void pop_up(int which);
  // The checklist moves on: the next tier's panel, its four lines and `line` open again.
  void open_tier(const Obj& from, const Obj& to, const Txt& line);
};

}  // namespace game
