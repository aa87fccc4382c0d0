/*
 * Checks every half second how far the run has come, and marks goals done, shows pop-ups and
 * grants the snake rewards. The checklist state lives in the text colours: rules paint lines
 * green, a full set completes the tier, and Fw or Fw2 later paints them white for the next one.
 * The spawn counters keep one-time events from repeating across passes. pop_up stores the label in
 * whichCh before starting Chall, which reads it from there. update only shows the panel and its
 * counters and takes no part in the rules.
 */
#include "game/scoring/goals.h"

#include <string>

#include "game/audio/audio_manager.h"
#include "game/authored.h"
#include "game/creatures/food_boi.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "platform/core/handles.h"

namespace game {

using eng::next_frame;
using eng::Routine;
using eng::seconds;

namespace {
void set_colour(const Goals::Txt& t, eng::Color c) {
  if (t) t->color = c;
}
// Colours are compared exactly, so the checklist texts may carry only kGreen or kWhite; an unset
// text is neither, and an unset food line keeps a tier from completing.
bool is(const Goals::Txt& t, eng::Color c) { return t && t->color == c; }
bool green(const Goals::Txt& t) { return is(t, Goals::kGreen); }
bool white(const Goals::Txt& t) { return is(t, Goals::kWhite); }
void show_number(const Goals::Txt& t, int n) {
  if (t) t->text = std::to_string(n);
}
void play_achievement() {
  if (AudioManager::am && AudioManager::am->AchAs) AudioManager::am->AchAs->Play();
}
}  // namespace

void Goals::awake() {
  eng::claim_handle(gols, this);
  start_routine("GoalsS", GoalsS());
}

void Goals::validate(std::vector<std::string>& problems) const {
  auto need = [&](const char* name, size_t have, size_t n) {
    if (have < n)
      problems.push_back(std::string(name) + " has " + std::to_string(have) + " entries; " +
                         std::to_string(n) + " are needed");
  };
  need("allnums", allnums.size(), 8);
  need("Aamts", Aamts.size(), 4);
  need("updato", updato.size(), 4);
}

// Runs while paused too, so the panel can be read from the pause menu.
void Goals::update() {
  On = GoalsGo && GoalsGo->active_self();
  if (On) {
    set_active(goals, true);
    if (!test) refresh_counters();
  } else {
    set_active(goals, false);
  }
}

void Goals::refresh_counters() {
  CoStuff* cs = CoStuff::cs.get();
  if (!cs) return;
  show_number(eggN, cs->egg);
  show_number(day, cs->Day);
  show_number(at(Aamts, 0), cs->bird);
  show_number(at(Aamts, 1), cs->buns);
  show_number(at(Aamts, 2), cs->egg);
  show_number(at(Aamts, 3), cs->mouse);
  show_number(Spos, cs->Spoints);
}

Routine Goals::GoalsS() {
  for (;;) {
    pass();
    co_await seconds(0.5);
  }
}

void Goals::pass() {
  // Chall hides the label whichCh names when its wait ends. If a pop-up without a label came in
  // between, the earlier label would stay visible, so all four are cleared here.
  if (whichCh == kNone)
    for (int i = 0; i < 4; ++i) set_active(at(updato, i), false);
  if (test || !CoStuff::cs) return;
  tier1_lines();
  milestones();
  tier_completions();
  day20();
  tier_lines();
  matings();
  point_target();
}

void Goals::tier1_lines() {
  // Later tiers ask for totals, so a single egg must no longer turn a line green.
  if (second) return;
  const CoStuff& cs = *CoStuff::cs;
  if (white(bun) && FoodBoi::fb && FoodBoi::fb->bun) set_colour(bun, kGreen);
  if (white(mouse) && mouseB) set_colour(mouse, kGreen);
  if (white(bird) && birdB) set_colour(bird, kGreen);
  if (white(egg) && cs.egg > 0) set_colour(egg, kGreen);
}

void Goals::milestones() {
  const CoStuff& cs = *CoStuff::cs;
  SnekHead* sh = SnekHead::sh.get();
  struct Milestone {
    bool reached;
    int& guard;
    void (SnekHead::*reward)();
    int label;
  };
  // guard refers to the member itself, so setting it to 1 outlives this table and the reward comes
  // once. 60 eggs at one pass earn both the sprint and the speed upgrade.
  const Milestone table[] = {
      {cs.egg >= 25, spawn3, &SnekHead::upgrade_sprint, 0},
      {cs.egg >= 50, spawn5, &SnekHead::upgrade_speed, 1},
      {cs.Spoints >= 100, spawn6, &SnekHead::upgrade_sprint, 0},
      {cs.Spoints >= 200, spawn7, &SnekHead::upgrade_speed, 1},
  };
  for (const Milestone& m : table) {
    if (!m.reached || m.guard != 0) continue;
    if (sh) (sh->*m.reward)();
    pop_up(m.label);
    m.guard = 1;
  }
}

void Goals::tier_completions() {
  if (!(green(egg) && green(mouse) && green(bird) && green(bun))) return;
  SnekHead* sh = SnekHead::sh.get();
  if (white(foodwhole2) && second && spawn2 == 0) {
    set_colour(foodwhole2, kGreen);
    if (sh) sh->cheaper_moves();
    pop_up(2);
    start_routine("Fw2", Fw2());
    spawn2 = 1;
  }
  if (white(foodwhole3) && third && spawn4 == 0) {
    set_colour(foodwhole3, kGreen);
    if (sh) sh->cheaper_nights();
    pop_up(3);
    spawn4 = 1;
  }
  // Fw paints foodwhole white again, so the colour alone would let this tier complete twice; spawn
  // stays 1 and prevents it.
  if (white(foodwhole) && spawn == 0) {
    set_colour(foodwhole, kGreen);
    start_routine("Fw", Fw());
    spawn = 1;
  }
}

void Goals::day20() {
  if (CoStuff::cs->Day < 20 || spawn10 != 0) return;
  set_colour(DayO, kGreen);
  set_colour(DayT, kGreen);
  set_colour(day, kGreen);
  pop_up(kNone);
  spawn10 = 1;
}

void Goals::tier_lines() {
  if (!second) return;
  const CoStuff& cs = *CoStuff::cs;
  // The counts are the run's totals, not counts since the tier opened: with 6 birds the line turns
  // green at the first pass of tier two, then waits for 15 in tier three.
  const int n = third ? 15 : 5;
  if (cs.bird >= n) set_colour(bird, kGreen);
  if (cs.buns >= n) set_colour(bun, kGreen);
  if (cs.egg >= n) set_colour(egg, kGreen);
  if (cs.mouse >= n) set_colour(mouse, kGreen);
}

void Goals::matings() {
  if (matetimes == 1 && spawn8 == 0) {
    mated1 = true;
    set_colour(mated1T, kGreen);
    pop_up(kNone);
    spawn8 = 1;
  }
  if (matetimes >= 2 && !mated2 && spawn9 == 0) {
    mated2 = true;
    set_colour(mated2T, kGreen);
    pop_up(kNone);
    spawn9 = 1;
  }
}

void Goals::point_target() {
  if (CoStuff::cs->Spoints < 1164) return;
  set_colour(Spos, kGreen);
  set_colour(pointsOT, kGreen);
  set_colour(pointsT, kGreen);
}

void Goals::pop_up(int which) {
  whichCh = which;
  start_routine("Chall", Chall());
}

Routine Goals::Chall() {
  set_active(challenge, true);
  play_achievement();
  if (whichCh != kNone) set_active(at(updato, whichCh), true);
  set_active(ps, true);
  co_await seconds(3);
  set_active(ps, false);
  set_active(challenge, false);
  // The label of whatever pop-up came last: overlapping pop-ups share it.
  if (whichCh != kNone) set_active(at(updato, whichCh), false);
  co_await next_frame();
}

void Goals::open_tier(const Obj& from, const Obj& to, const Txt& line) {
  set_active(to, true);
  set_active(from, false);
  for (const Txt& t : {egg, mouse, bird, bun, line}) set_colour(t, kWhite);
}

Routine Goals::Fw() {
  co_await seconds(2.5);
  open_tier(fw, fw2, foodwhole);
  // Set with no wait after the lines turn white, so no pass sees the new tier with the old green
  // lines.
  second = true;
  co_await seconds(1);
  spawn2 = 0;
  co_await next_frame();
}

Routine Goals::Fw2() {
  co_await seconds(2.5);
  open_tier(fw2, fw3, foodwhole3);
  // The first four figures are shown and the last four hidden.
  for (int i = 0; i < 8; ++i) set_active(at(allnums, i), i < 4);
  third = true;
  co_await seconds(1);
  spawn4 = 0;
  co_await next_frame();
}

ENG_REGISTER_COMPONENT(Goals);

}  // namespace game
