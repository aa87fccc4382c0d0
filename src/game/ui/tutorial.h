// The tutorial's lessons, one at a time: each has a prompt (an object with a Text2Ws that
// follows a place in the world) shown while it is the current lesson, and a condition on
// the snake that ends it. The last lesson, the burrow, is ended by the burrow itself,
// which loads the game scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace game {

class TutorialSteps : public eng::Component {
  ENG_COMPONENT(TutorialSteps)
 public:
  // What ends each lesson: "crawl" (4 units of the player's own crawl), "turn" (a quarter turn),
  // "sprint", "bite", "latch" (held onto prey), "eat" (a mouse eaten), "drink", "hide",
  // "scent" (the scent view on), "burrow" (ended by the burrow).
  std::vector<std::string> lessons;
  std::vector<eng::Ref<eng::GameObject>> prompts;  // one per lesson
  int step = 0;                                    // the current lesson
  float pause = 1.2f;  // seconds a finished lesson's prompt stays before the next one

  template <class V>
  void fields(V& v) {
    v("lessons", lessons);
    v("prompts", prompts);
    v("step", step);
    v("pause", pause);
  }

  void start() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine NextLesson();

 private:
  bool lesson_done() const;
  void begin_lesson();
  void show_prompts();
  eng::Vec3 last_pos_;
  float crawled_ = 0, turned_ = 0, last_heading_ = 0;
  int meals_ = 0;
  bool finishing_ = false;
};

}  // namespace game
