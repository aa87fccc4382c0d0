// Grab controllers: a bitten mouse, bird or bunny holds the snake's head at a latch point
// while its arrow prompts play; once they are all passed the next bite eats it.
//
// The two controllers are one design: `GrabController<Family>` with the differences
// (creature class, states, the latch's extra steps, the speed once held, eating at once
// or after a coil) in the family's traits.
#pragma once

#include <limits>
#include <vector>

#include "game/creatures/bun.h"
#include "game/creatures/mouse.h"
#include "game/snake/snek_head.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/ui/canvas.h"

namespace game {

// Holder of the four on-screen arrow buttons' screen elements and their canvas.
class GrabComp : public eng::Component {
  ENG_COMPONENT(GrabComp)
 public:
  static inline eng::Ref<GrabComp> gc;
  eng::Ref<eng::GameObject> u, d, l, r;
  eng::Ref<eng::Canvas> canvas;

  template <class V>
  void fields(V& v) {
    v("u", u);
    v("d", d);
    v("l", l);
    v("r", r);
    v("canvas", canvas);
  }

  void awake() override;
};

// The fields and the shared steps of both controllers.
// What every frame tick reads (the head, the prompt count, the flags, the upright turn)
// comes first, on the component's first two cache lines; the references and lists the
// set-up, the latch and the meal read after.
template <class Creature>
class GrabBase : public eng::Component {
 public:
  eng::Ref<SnekHead> sh;
  int WhichDirection = 0;
  int howmany = 0;
  int current = 0;
  int hm = 0;
  eng::Ref<Creature> mouse;
  bool ActiveB = false;
  bool constrict = false;
  bool yo = false;

 private:
  bool upright_known_ = false;
  // The world rotation keep_upright last turned upright, and the turn it made of it.
  eng::Quat upright_from_, upright_;

 public:
  eng::Ref<eng::GameObject> cp;
  eng::Ref<eng::Animator> anim;
  std::vector<eng::Ref<eng::GameObject>> D;
  std::vector<eng::Ref<eng::GameObject>> Dsp;
  std::vector<eng::Ref<eng::GameObject>> arrowholder;
  std::vector<eng::Ref<eng::GameObject>> udlr;
  eng::Ref<eng::GameObject> ohead;

  template <class V>
  void fields(V& v) {
    v("sh", sh);
    v("cp", cp);
    v("anim", anim);
    v("D", D);
    v("Dsp", Dsp);
    v("arrowholder", arrowholder);
    v("WhichDirection", WhichDirection);
    v("howmany", howmany);
    v("current", current);
    v("hm", hm);
    v("mouse", mouse);
    v("ActiveB", ActiveB);
    v("constrict", constrict);
    v("udlr", udlr);
    v("ohead", ohead);
    v("yo", yo);
  }

  void validate(std::vector<std::string>& problems) const override;

  // The prompt to play next, or nullptr when `current` is past the prompts made.
  eng::GameObject* prompt_at(int i) const;
  void QTEList();

 protected:
  void set_up();
  eng::Routine StartStuff();
  // Latch onto the nearest latch point; returns whether the head moved onto one.
  bool latch(eng::Collider2D& bite);
  void keep_upright();
  // Eating, common to both: hands the head back to the snake and feeds the runner.
  void release_head_to_snake();
};

class EnemyGrabbedTest : public GrabBase<Mouse> {
  ENG_COMPONENT(EnemyGrabbedTest)
 public:
  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  void EatStuff();
  eng::Routine OStuff();
};

class EnemyGrabbedTest1 : public GrabBase<Bun> {
  ENG_COMPONENT(EnemyGrabbedTest1)
 public:
  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  void EatStuff();
  eng::Routine OStuff();
  eng::Routine Constrict();
};

}  // namespace game
