#include "game/snake/feedback.h"

#include "platform/core/handles.h"

namespace game {

void test::start() {
  // The handle is taken before the first frame, not at creation: requests raised
  // earlier wait in the flags and are played at the first poll.
  eng::claim_handle(tt, this);
  start_routine("Shakes", Shakes());
}

eng::Routine test::Shakes() {
  for (;;) {
    if (m1 && spawn == 0) {
      start_routine("move1", move1());
      spawn += 1;
    }
    if (m2 && spawn2 == 0) {
      start_routine("move2", move2());
      spawn2 += 1;
    }
    co_await eng::seconds(0.25);
  }
}

eng::Routine test::move1() { return pulse(m1, "move1", spawn); }

eng::Routine test::move2() { return pulse(m2, "move2", spawn2); }

eng::Routine test::pulse(bool& request, const char* bool_name, int& gate) {
  request = false;
  if (anim) anim->SetBool(bool_name, true);
  co_await eng::seconds(0.2);
  if (anim) anim->SetBool(bool_name, false);
  gate = 0;
  co_await eng::next_frame();
}

ENG_REGISTER_COMPONENT(test);

}  // namespace game
