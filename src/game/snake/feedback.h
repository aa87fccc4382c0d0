// The snake's feedback animator: squeeze and shake pulses. A request waits in its flag
// until the next poll plays it.
#pragma once

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace game {

// The class keeps the name the scenes know it by.
class test : public eng::Component {
  ENG_COMPONENT(test)
 public:
  static inline eng::Ref<test> tt;
  eng::Ref<eng::Animator> anim;
  bool m1 = false;  // squeeze requested
  bool m2 = false;  // shake requested
  int spawn = 0, spawn2 = 0;

  template <class V>
  void fields(V& v) {
    v("anim", anim);
    v("m1", m1);
    v("m2", m2);
    v("spawn", spawn);
    v("spawn2", spawn2);
  }

  // The squeeze of a latch or a won prompt, and the shake of a hit.
  void request_squeeze() { m1 = true; }
  void request_shake() { m2 = true; }

  void start() override;
  eng::Routine Shakes();
  eng::Routine move1();
  eng::Routine move2();

 private:
  // One pulse: clears the request, raises the animator bool for 0.2 s, re-arms the gate.
  eng::Routine pulse(bool& request, const char* bool_name, int& gate);
};

}  // namespace game
