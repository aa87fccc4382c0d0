// The run state: what a run counts, kept across scene loads; and the day banner.
#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace game {

// Event codes of the day timeline.
enum DayEvent : int { kNothing = 0, kBird = 1, kBunny = 2, kDrink = 3, kEgg = 4, kMouse = 5 };

class CoStuff : public eng::Component {
  ENG_COMPONENT(CoStuff)
 public:
  static inline eng::Ref<CoStuff> cs;
  // The score screen reads this many slots.
  static constexpr int kSlots = 200;
  // The most any counter may start at (from a scene or --set).
  static constexpr int kMaxCount = 1'000'000;

  int Day = 1;
  std::vector<int> Daystuff;
  int current = 0;
  float cEnergy = 100;
  int egg = 0, buns = 0, mouse = 0, bird = 0, offspring = 0, score = 0;
  bool End = false;
  int Spoints = 0;

  template <class V>
  void fields(V& v) {
    v("Day", Day);
    v("Daystuff", Daystuff);
    v("current", current);
    v("cEnergy", cEnergy);
    v("egg", egg);
    v("buns", buns);
    v("mouse", mouse);
    v("bird", bird);
    v("offspring", offspring);
    v("score", score);
    v("End", End);
    v("Spoints", Spoints);
  }

  void awake() override;
  void start() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine Costink();

  // Writes an event code into the current time slot. A slot past the end of the
  // timeline is written into the last slot instead, so a long run never writes out of
  // bounds and its latest events still show.
  void write_event(int code);
  // The slot `current` refers to, within the timeline (-1 for an empty timeline).
  int slot() const;
};

// The day banner.
class Day : public eng::Component {
  ENG_COMPONENT(Day)
 public:
  static inline eng::Ref<Day> dayS;
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::Text> DNum;

  template <class V>
  void fields(V& v) {
    v("anim", anim);
    v("DNum", DNum);
  }

  void awake() override;
  void update() override;
};

}  // namespace game
