// The end of a run: the death delay, and the score screen that tallies the run, draws its
// day timeline and offers a new run or the menu.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace game {

// On the snake's death object: the score scene a few seconds after the snake dies.
class DeadC : public eng::Component {
  ENG_COMPONENT(DeadC)
 public:
  std::string levelToLoad;

  template <class V>
  void fields(V& v) {
    v("levelToLoad", levelToLoad);
  }

  void start() override;
  eng::Routine Dead();
};

class Dead : public eng::Component {
  ENG_COMPONENT(Dead)
 public:
  using Obj = eng::Ref<eng::GameObject>;
  using Txt = eng::Ref<eng::Text>;
  static constexpr int kSlots = 200;  // time slots the marker walk reads
  static constexpr int kDays = 20;    // bar positions: one per day count, 1 to 20
  static constexpr int kCodes = 5;    // marker templates, one per event code

  float moveSpeed = 0;
  Obj bigbar;
  std::vector<Obj> points;
  Obj ps2;
  std::vector<int> daystuff;
  int current = 0;
  std::vector<Obj> markers;
  std::vector<Obj> Dpoints;
  Obj Dmarker;
  Txt bunnyT, mouseT, birdsT, eggsT, offspringT;
  Txt days;
  Txt score;
  bool scoreB = false;
  int Cscore = 0;
  int Escore = 0;
  int bunny = 0, mouse = 0, birds = 0, eggs = 0, pointso = 0, offspring = 0;
  int cbunny = 0, cmouse = 0, cbirds = 0, ceggs = 0, coffspring = 0;
  int day = 0;
  int daysF = 0;
  int cday = 0;
  int spawn = 0;
  Obj ScoreWhole;
  std::string levelToLoad, levelToLoad2;
  Obj pc, pc2, pc3, pc4, pc5;
  eng::Ref<eng::AudioSource> Bas, CAs;
  Obj menusummon, escG, RetG, ClickS;

  template <class V>
  void fields(V& v) {
    v("moveSpeed", moveSpeed);
    v("bigbar", bigbar);
    v("points", points);
    v("ps2", ps2);
    v("daystuff", daystuff);
    v("current", current);
    v("markers", markers);
    v("Dpoints", Dpoints);
    v("Dmarker", Dmarker);
    v("bunnyT", bunnyT);
    v("mouseT", mouseT);
    v("birdsT", birdsT);
    v("eggsT", eggsT);
    v("offspringT", offspringT);
    v("days", days);
    v("score", score);
    v("scoreB", scoreB);
    v("Cscore", Cscore);
    v("Escore", Escore);
    v("bunny", bunny);
    v("mouse", mouse);
    v("birds", birds);
    v("eggs", eggs);
    v("pointso", pointso);
    v("offspring", offspring);
    v("cbunny", cbunny);
    v("cmouse", cmouse);
    v("cbirds", cbirds);
    v("ceggs", ceggs);
    v("coffspring", coffspring);
    v("day", day);
    v("daysF", daysF);
    v("cday", cday);
    v("spawn", spawn);
    v("ScoreWhole", ScoreWhole);
    v("levelToLoad", levelToLoad);
    v("levelToLoad2", levelToLoad2);
    v("pc", pc);
    v("pc2", pc2);
    v("pc3", pc3);
    v("pc4", pc4);
    v("pc5", pc5);
    v("Bas", Bas);
    v("CAs", CAs);
    v("menusummon", menusummon);
    v("escG", escG);
    v("RetG", RetG);
    v("ClickS", ClickS);
  }

  void start() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine Daystuffp();
  eng::Routine ScoreI();
  eng::Routine Finalscore();

  // The score of a run's tallies; `days` is the day count shown (the day reached).
  static int score_of(int bunnies, int mice, int birds, int days, int eggs, int points,
                      int offspring);
  // The total as the counter shows it: four digits with leading zeros, more if needed.
  static std::string four_digits(int n);

 private:
  void take_tallies();
  void summon();
  void exits();
  void move_bar();
  void leave(const std::string& scene);
};

}  // namespace game
