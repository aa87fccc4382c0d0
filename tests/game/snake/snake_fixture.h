// A small snake world built in code: the head under its whole-snake object, the two
// joysticks, the turn markers, the bite and interact pulses, the run state and the
// feedback animator.
#pragma once

#include <gtest/gtest.h>

#include "../global_handles.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "game/snake/feedback.h"
#include "game/ui/pause_menu.h"
#include "platform/core/engine.h"
#include "platform/ui/joystick.h"

namespace snake_test {

// Tests steer the head from outside: scripted joysticks move it, an active turn marker turns it,
// and enabling a button component is a press. SetUp wakes the head last, once its references are
// in place. A derived fixture that overrides SetUp has to call this one first.
struct SnakeWorld : ::testing::Test {
  eng::Engine e{eng::Engine::Config{SNEK_SOURCE_DIR, {}, 1}};
  eng::GameObject* whole = nullptr;
  eng::GameObject* head_go = nullptr;
  game::SnekHead* head = nullptr;
  eng::Joystick* joy = nullptr;
  eng::Joystick* joySpr = nullptr;
  eng::GameObject* lgo = nullptr;
  eng::GameObject* rgo = nullptr;
  game::ButtonBoi* bb = nullptr;
  game::ButtonBoi2* bb2 = nullptr;
  game::CoStuff* run = nullptr;
  game::PauseMenu* pause = nullptr;
  static constexpr float kDt = 1.f / 60;

  void SetUp() override {
    // The handles are global to the process, so they are cleared before the first component of
    // this world is created.
    game::testing::reset_global_handles();
    run = e.create_object("Run")->add_component<game::CoStuff>();
    run->Daystuff.assign(200, 0);
    pause = e.create_object("Pause")->add_component<game::PauseMenu>();
    e.create_object("Feedback")->add_component<game::test>();
    joy = e.create_object("Move")->add_component<eng::Joystick>();
    joy->controlName = "move";
    joySpr = e.create_object("Sprint")->add_component<eng::Joystick>();
    joySpr->controlName = "sprint";
    lgo = e.create_object("LGo");
    lgo->set_active(false);
    rgo = e.create_object("RGo");
    rgo->set_active(false);
    auto* bgo = e.create_object("BiteButton");
    bb = add_disabled<game::ButtonBoi>(bgo);
    bb2 = add_disabled<game::ButtonBoi2>(e.create_object("InteractButton"));
    whole = e.create_object("Snake");
    head_go = e.create_object("Head", whole);
    head_go->set_active(false);  // wire it up before it wakes
    head = head_go->add_component<game::SnekHead>();
    head->joy = joy;
    head->joySpr = joySpr;
    head->LGo = lgo;
    head->RGo = rgo;
    head->bb = bb;
    head->bb2 = bb2;
    head->wholesnek = whole;
    head_go->set_active(true);
  }

  // A component added to an active object would be enabled at once, and enabling the bite button
  // is a press that sets MBite straight away. So the object is off while the component is added
  // and disabled, and comes back on with the button unpressed.
  template <class T>
  T* add_disabled(eng::GameObject* g) {
    g->set_active(false);
    T* c = g->add_component<T>();
    c->set_enabled(false);
    g->set_active(true);
    return c;
  }

  void run_for(double seconds) {
    // Rounded to whole frames: the 2.0 seconds of settle() are 120 steps. Use frames() where the
    // exact count matters.
    long n = std::lround(seconds / kDt);
    for (long i = 0; i < n; ++i) e.step(kDt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.step(kDt);
  }
  // Past the entrance glide, standing still.
  void settle() { run_for(2.0); }
  eng::Vec3 pos() const { return head_go->position(); }
};

}  // namespace snake_test
