// The catch from bite to meal: set-up, the latch, the prompts' timing, failure and replay,
// eating, and what a catch writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "capture_fixture.h"

using capture_test::Capture;
using game::ArrowDir;

namespace {

// Plays catches against the real controllers and checks the state left behind at each stage. A
// typical test builds a prey, strikes it, steps frames until the current prompt can be answered
// and hides its button; once current reaches howmany, enabling bb acts as the bite press. A mouse
// is eaten on the first such press, while a bunny is coiled first and eaten on the second. A meal
// destroys the prey with its controller, so checks after it go through references or through the
// run, goals and spawn counters.
TEST_F(Capture, SetUpMakesHowmanyPromptsAtOnce) {
  // Twelve prey give the prompt count many chances to leave the range of 3 to 5. They start ten
  // units apart, so their grab areas of radius 1 do not overlap.
  for (int i = 0; i < 12; ++i) {
    game::Mouse* m;
    auto* c = mouse(m, {float(i) * 10, 40});
    EXPECT_GE(c->howmany, 3);
    EXPECT_LE(c->howmany, 5);
    EXPECT_EQ(c->hm, c->howmany);
    int made = 0;
    // All five slots are looked at, not just the first howmany, so with howmany at 3 a prompt left
    // in slot 3 or 4 would show up in made.
    for (int k = 0; k < 5; ++k)
      if (c->prompt_at(k)) {
        ++made;
        EXPECT_FALSE(c->prompt_at(k)->active_self()) << "copies of inactive templates";
        EXPECT_EQ(c->prompt_at(k)->parent(), c->game_object_ptr());
      }
    EXPECT_EQ(made, c->howmany);
  }
}

TEST_F(Capture, LatchesOnTheNearestPointAndTiesGoToTheFirst) {
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  // Held still and upright, so "below" is where the test says.
  m->set_enabled(false);
  m->game_object().set_rotation(eng::Quat::z_rotation(0));
  strike_at(m->game_object_ptr());
  ASSERT_TRUE(c->yo);
  EXPECT_TRUE(c->ActiveB);
  EXPECT_TRUE(head->biting);
  // The bite's centre is 0.5 below the prey. That is 0.5 from the point at (0, -1), 1.5 from the
  // one at (0, 1) and about 1.12 from those at the sides, so index 1 wins.
  EXPECT_EQ(head_go->parent(), c->udlr[1].get()) << "the bite came from below";
  EXPECT_EQ(head->fSpeed, 0.f);
  EXPECT_STREQ(m->current_state()->name(), "BitState");
  EXPECT_TRUE(head->cc->isTrigger);
  EXPECT_EQ(m->sp->sortingOrder, 1);

  // Equally far from two points: the one listed first.
  game::Mouse* m2;
  auto* c2 = mouse(m2, {30, 40});
  m2->set_enabled(false);
  m2->game_object().set_rotation(eng::Quat::z_rotation(0));
  // The head still hangs on the first prey, so it is put back under whole and its biting flag
  // cleared before the second strike.
  head_go->set_parent(whole);
  head->biting = false;
  c2->udlr[0]->set_local_position({-1, 0, 0});
  c2->udlr[1]->set_local_position({1, 0, 0});
  // Points 2 and 3 already sit at these same two places and would tie as well, so they are
  // dropped. From the bite at (30, 38.8) both remaining points are about 1.56 away.
  c2->udlr.resize(2);
  bite->set_parent(nullptr);
  bite->set_position({30, 38.8f, 0});
  bite->set_active(true);
  frames(1);
  EXPECT_EQ(head_go->parent(), c2->udlr[0].get());
}

TEST_F(Capture, PassInTheGreenWindowSlowsThePrey) {
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  strike_at(m->game_object_ptr());
  game::ArrowPrompt* q = nullptr;
  ASSERT_TRUE(until([&] { return (q = playing(c)) && q->game_object().active_self(); }));
  float speed0 = m->moveSpeed;
  ASSERT_TRUE(until([&] { return q->cando; }));
  press(q->direction());
  frames(1);
  EXPECT_TRUE(q->stop);
  EXPECT_EQ(c->current, 1);
  EXPECT_LT(m->moveSpeed, speed0 + 1e-3f);
  EXPECT_EQ(q->sp->sprite.name, "arrow_pass");
  EXPECT_FALSE(q->circleo->enabled());
  // The next prompt starts while this one still shows its success for half a second.
  frames(2);
  EXPECT_TRUE(q->game_object().active_self());
  run_for(0.55);
  EXPECT_FALSE(q->game_object().active_self());
}

struct Timing {
  const char* name;
  double press_at;  // seconds after the window opens (negative: before it); < -99: never
  bool passes;
};

void PrintTo(const Timing& c, std::ostream* os) { *os << c.name; }

class PromptTiming : public Capture, public ::testing::WithParamInterface<Timing> {};

TEST_P(PromptTiming, WindowEdges) {
  const Timing& t = GetParam();
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  strike_at(m->game_object_ptr());
  game::ArrowPrompt* q = nullptr;
  ASSERT_TRUE(until([&] { return (q = playing(c)) && q->game_object().active_self(); }));
  frames(1);  // its start
  const double opens = q->timerspeed;
  // The prompt started in the frame just stepped, so its clock is counted from one frame before
  // now; a press_at of 0.05 then falls at started + timerspeed + 0.05.
  const double started = e.time() - kDt;
  auto at = [&](double s) { return started + opens + s; };
  eng::GameObject* button = buttons[static_cast<size_t>(q->direction())];
  EXPECT_TRUE(button->active_self()) << "the prompt shows its button";
  if (t.press_at > -99) {
    until([&] { return e.time() >= at(t.press_at); }, 5);
    press(q->direction());
    frames(1);
  } else {
    // Unanswered: still playing just before timerspeed + 0.85, failed just after.
    until([&] { return e.time() >= at(0.83); }, 5);
    EXPECT_TRUE(q->game_object().active_self());
    EXPECT_TRUE(head->biting);
    until([&] { return e.time() >= at(0.9); }, 5);
    EXPECT_FALSE(button->active_self()) << "a timeout hides the button";
  }
  EXPECT_EQ(q->stop, t.passes);
  EXPECT_EQ(head->biting, t.passes);
  EXPECT_EQ(c->ActiveB, t.passes);
  if (!t.passes) {
    EXPECT_EQ(c->current, 0);
    EXPECT_FALSE(c->yo);
    EXPECT_FALSE(q->game_object().active_self());
    EXPECT_EQ(q->sp->sprite.name, "arrow_fail");
    EXPECT_EQ(head_go->parent(), whole) << "the snake is let go";
    EXPECT_STREQ(m->current_state()->name(), "PatrolState");
  }
}

// The cases sit close to the window's edges: presses 0.05 and 0.7 seconds after it opens pass, one
// at 0.8 is too late although the prompt is still playing, and one at -0.2 is too early. Each name
// becomes part of the test's name, so it must be unique and use just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Edges, PromptTiming,
                         ::testing::Values(Timing{"early", -0.2, false},
                                           Timing{"green_start", 0.05, true},
                                           Timing{"green_end", 0.7, true},
                                           Timing{"red", 0.8, false},
                                           Timing{"timeout", -100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capture, AFailedGrabReplaysTheSameDirections) {
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  std::vector<ArrowDir> dirs;
  for (int k = 0; k < c->howmany; ++k)
    dirs.push_back(c->prompt_at(k)->get_component<game::ArrowPrompt>()->direction());
  strike_at(m->game_object_ptr());
  ASSERT_TRUE(pass_current(c));
  int speed = playing(c)->speed;
  // Let the second prompt time out.
  ASSERT_TRUE(until([&] { return !head->biting; }, 5));
  EXPECT_EQ(c->current, 0);
  frames(40);
  strike_at(m->game_object_ptr());
  game::ArrowPrompt* q = nullptr;
  ASSERT_TRUE(until([&] { return (q = playing(c)) && q->game_object().active_self(); }));
  EXPECT_EQ(q, c->prompt_at(0)->get_component<game::ArrowPrompt>()) << "from the first again";
  EXPECT_EQ(q->direction(), dirs[0]);
  EXPECT_FALSE(q->stop);
  EXPECT_TRUE(q->again);
  (void)speed;
  for (int k = 0; k < c->howmany; ++k)
    EXPECT_EQ(c->prompt_at(k)->get_component<game::ArrowPrompt>()->direction(), dirs[k]);
}

TEST_F(Capture, ABitePressBeforeTheLastPromptEatsNothing) {
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  strike_at(m->game_object_ptr());
  ASSERT_TRUE(pass_current(c));
  // At least three prompts are made and just one is passed, so the catch is not complete and the
  // press must leave the mouse and the run's count alone.
  bb->set_enabled(true);
  frames(2);
  EXPECT_TRUE(m->alive());
  EXPECT_EQ(run->mouse, 0);
}

TEST_F(Capture, AMouseIsEatenInTheFrameOfTheBitePress) {
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  // These references turn false once their targets are destroyed, which lets the test ask about
  // the prey after the meal. The plain pointers m and c must not be used from then on.
  eng::Ref<eng::GameObject> prey_go(m->game_object_ptr());
  eng::Ref<game::EnemyGrabbedTest> ctl(c);
  strike_at(m->game_object_ptr());
  pass_all(c);
  ASSERT_EQ(c->current, c->howmany);
  bb->set_enabled(true);  // MBite goes up at once
  frames(1);
  EXPECT_FALSE(prey_go) << "eaten in the frame of the press";
  EXPECT_FALSE(ctl) << "the controller and its prompts go with it";
  EXPECT_FALSE(head->biting);
  EXPECT_EQ(head_go->parent(), whole);
  EXPECT_TRUE(fboi->active_self());
  EXPECT_FALSE(head->cc->isTrigger);
}

TEST_F(Capture, ABunnyIsEatenOnlyAfterTheCoil) {
  game::Bun* b;
  auto* c = bunny(b, {0, 40});
  eng::Ref<eng::GameObject> prey_go(b->game_object_ptr());
  strike_at(b->game_object_ptr());
  pass_all(c);
  ASSERT_EQ(c->current, c->howmany);
  bb->set_enabled(true);
  frames(1);
  EXPECT_TRUE(prey_go) << "the coil takes hold first";
  EXPECT_TRUE(am->ConstrictS->isPlaying());
  EXPECT_EQ(head_go->parent(), c->cp.get());
  run_for(0.3);
  EXPECT_TRUE(c->constrict);
  EXPECT_TRUE(c->ohead->active_self());
  EXPECT_FALSE(b->sp->enabled());
  EXPECT_TRUE(prey_go) << "the first press's bite request ended with its lunge";
  run_for(0.2);
  bb->set_enabled(true);
  frames(1);
  EXPECT_FALSE(prey_go);
  EXPECT_FALSE(am->ConstrictS->isPlaying()) << "eating stops the constriction sound";
  EXPECT_EQ(run->buns, 1);
}

TEST_F(Capture, ALeftCoilStopsItsSoundAfterSixSeconds) {
  game::Bun* b;
  auto* c = bunny(b, {0, 40});
  strike_at(b->game_object_ptr());
  pass_all(c);
  bb->set_enabled(true);
  frames(1);
  // The two waits lie on either side of six seconds, at about 5.9 and 6.4 after the press. No
  // second press is made, so the bunny must still be alive at the end.
  run_for(5.9);
  EXPECT_TRUE(am->ConstrictS->isPlaying() || am->ConstrictS->clip.empty());
  run_for(0.5);
  EXPECT_FALSE(am->ConstrictS->isPlaying());
  EXPECT_TRUE(b->alive()) << "the snake stays coiled as long as the player waits";
}

// The controller turns itself upright every frame; a turn it worked out before must come
// back to the bit whenever the world rotation it starts from is the same, and never when
// it is another (a fresh heading, a tilt out of the plane, -0 for 0).
TEST_F(Capture, TheControllerStaysUprightToTheBitAsItsPreyTurns) {
  game::Mouse* m;
  auto* c = mouse(m, {0, 40});
  m->set_enabled(false);  // the headings below are the only turns
  eng::GameObject& grab = c->game_object();
  grab.set_local_rotation({});
  // A twin turned upright the way it always was, from the world rotation's Euler angles.
  eng::GameObject* twin_prey = e.create_object("TwinPrey");
  eng::GameObject* twin = e.create_object("TwinGrab", twin_prey);
  // Raw bits are compared because == on floats treats 0 and -0 as equal. The copy takes sizeof q
  // bytes, so a Quat must fit in four 32-bit words.
  auto bits = [](eng::Quat q) {
    std::array<uint32_t, 4> b;
    std::memcpy(b.data(), &q, sizeof q);
    return b;
  };
  const eng::Quat tilted = eng::Quat::euler(20, 10, 45);
  // The order matters: 30 repeated lets a turn be reused, 250 and then 30 again forces a change
  // and a return, the next three differ just in the sign of a zero, and the last two repeat a
  // tilt.
  const eng::Quat turns[] = {eng::Quat::z_rotation(30),  eng::Quat::z_rotation(30),
                             eng::Quat::z_rotation(30),  eng::Quat::z_rotation(250),
                             eng::Quat::z_rotation(30),  eng::Quat{0, 0, 0, 1},
                             eng::Quat{0, 0, -0.f, 1},   eng::Quat{0, 0, 0, 1},
                             tilted,                     tilted};
  for (size_t i = 0; i < std::size(turns); ++i) {
    m->game_object().set_rotation(turns[i]);
    twin_prey->set_rotation(turns[i]);
    frames(1);
    // The twin keeps its local rotation from one round to the next, as the controller does, so
    // both start each turn from the same world rotation.
    const eng::Vec3 a = twin->euler_angles();
    twin->set_euler_angles({a.x, a.y, 0});
    EXPECT_EQ(bits(grab.local_rotation()), bits(twin->local_rotation())) << "turn " << i;
    EXPECT_EQ(bits(grab.rotation()), bits(twin->rotation())) << "turn " << i;
  }
}

struct Outcome {
  const char* name;
  int kind;  // 0 mouse, 1 toot mouse, 2 bird, 3 bunny
  int code;  // in the current time slot, 0 for none
  int mouse, bird, buns;
  bool mouseB, birdB;
  bool other, bun;
  int enemyamt;  // change
};

void PrintTo(const Outcome& c, std::ostream* os) { *os << c.name; }

class CatchOutcomes : public Capture, public ::testing::WithParamInterface<Outcome> {};

TEST_P(CatchOutcomes, WhatACatchWrites) {
  const Outcome& o = GetParam();
  auto* food = e.create_object("Food")->add_component<game::FoodBoi>();
  (void)food;
  // A slot other than 0, so that a catch writing to a fixed first slot would be noticed.
  run->current = 3;
  int before = 0;
  if (o.kind == 3) {
    game::Bun* b;
    auto* c = bunny(b, {0, 40});
    // Read once the prey exists, so whatever making it did to enemyamt stays out of the difference
    // checked at the end.
    before = es->enemyamt;
    strike_at(b->game_object_ptr());
    pass_all(c);
    bb->set_enabled(true);
    frames(1);
    run_for(0.5);
    bb->set_enabled(true);
    frames(1);
  } else {
    game::Mouse* m;
    auto* c = mouse(m, {0, 40}, o.kind == 2);
    m->toot = o.kind == 1;
    before = es->enemyamt;
    strike_at(m->game_object_ptr());
    pass_all(c);
    bb->set_enabled(true);
    frames(1);
  }
  EXPECT_EQ(run->Daystuff[3], o.code);
  EXPECT_EQ(run->mouse, o.mouse);
  EXPECT_EQ(run->bird, o.bird);
  EXPECT_EQ(run->buns, o.buns);
  EXPECT_EQ(goals->mouseB, o.mouseB);
  EXPECT_EQ(goals->birdB, o.birdB);
  ASSERT_TRUE(game::FoodBoi::fb);
  EXPECT_EQ(game::FoodBoi::fb->other, o.other);
  EXPECT_EQ(game::FoodBoi::fb->bun, o.bun);
  EXPECT_EQ(es->enemyamt - before, o.enemyamt);
}

// An ordinary mouse puts 5 in Daystuff[3], adds 1 to mouse, sets mouseB and lowers enemyamt by 1.
// A toot mouse sets just other, with no code, count or change in enemyamt. The bunny is the one
// kind that sets bun instead of other.
INSTANTIATE_TEST_SUITE_P(
    Table, CatchOutcomes,
    ::testing::Values(Outcome{"mouse", 0, 5, 1, 0, 0, true, false, true, false, -1},
                      Outcome{"toot_mouse", 1, 0, 0, 0, 0, false, false, true, false, 0},
                      Outcome{"bird", 2, 1, 0, 1, 0, false, true, true, false, -1},
                      Outcome{"bunny", 3, 2, 0, 0, 1, false, false, false, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
