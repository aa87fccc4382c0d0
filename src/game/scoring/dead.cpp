/*
 * Runs the delayed scene change after a death and the animated tally screen of a run. At start the
 * screen copies the run's totals out of CoStuff, then a timeline routine places event markers
 * while update slides the day bar. The counting waits until menusummon is active: summon then
 * starts two looping routines, which update stops once the shown values reach the totals. Leaving
 * destroys the run state before loading the next scene.
 */
#include "game/scoring/dead.h"

#include <cstdio>

#include "game/ads/ads_manager.h"
#include "game/authored.h"
#include "game/run/co_stuff.h"

namespace game {

using eng::Routine;
using eng::seconds;

namespace {
void show(const Dead::Txt& t, const std::string& s) {
  if (t) t->text = s;
}
// One step of a tally: shown one more until it reaches its value.
bool count_up(int& shown, int value, const Dead::Txt& text) {
  // Counts upwards by one and stops on equality, so shown must begin at or below value.
  if (shown == value) return false;
  shown += 1;
  show(text, std::to_string(shown));
  return true;
}
}  // namespace

// ---- DeadC

void DeadC::start() { start_routine("Dead", Dead()); }

Routine DeadC::Dead() {
  co_await seconds(5);
  engine().load_scene(levelToLoad);
}

// ---- Dead

int Dead::score_of(int bunnies, int mice, int birds, int days, int eggs, int points,
                   int offspring) {
  // For example 3 bunnies, 4 mice, 2 birds, 5 days, 6 eggs, 10 points and 1 offspring give 300 +
  // 100 + 350 + 60 + 22 = 832.
  return 100 * bunnies + 25 * mice + 50 * (birds + days) + 10 * eggs + 2 * (points + offspring);
}

std::string Dead::four_digits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

void Dead::validate(std::vector<std::string>& problems) const {
  auto need = [&](const char* name, size_t have, size_t n, const char* what) {
    if (have < n)
      problems.push_back(std::string(name) + " has " + std::to_string(have) + " entries; " +
                         std::to_string(n) + " are needed (" + what + ")");
  };
  // One entry more than kDays, because move_bar uses the day count itself as the index: day 20
  // reads points[20].
  need("points", points.size(), kDays + 1, "indexed by the day count, 1 to 20");
  need("Dpoints", Dpoints.size(), kSlots, "one per time slot");
  need("markers", markers.size(), kCodes, "one per event code, 1 to 5");
}

void Dead::start() {
  take_tallies();
  start_routine("Daystuffp", Daystuffp());
  Escore = score_of(bunny, mouse, birds, daysF, eggs, pointso, offspring);
}

void Dead::take_tallies() {
  const CoStuff* cs = CoStuff::cs.get();
  if (!cs) {
    // Opened without a run (straight from the command line): an empty run of one day.
    day = daysF = 1;
    return;
  }
  daystuff = cs->Daystuff;
  // The day in progress counts as reached, so Day 4 is tallied as 5, while 20 stays 20.
  day = cs->Day == 20 ? 20 : cs->Day + 1;
  daysF = day;
  bunny = cs->buns;
  mouse = cs->mouse;
  birds = cs->bird;
  eggs = cs->egg;
  pointso = cs->Spoints;
  offspring = cs->offspring;
}

void Dead::update() {
  scoreB = active(menusummon);
  if (CoStuff::cs) CoStuff::cs->score = Escore;
  if (scoreB && spawn == 0) summon();
  if (scoreB) exits();
  // ScoreI loops without end, so it is stopped here; the pass that brings the last tally level has
  // also switched on its done object, so nothing is lost.
  if (cday == daysF && cbunny == bunny && cmouse == mouse && cbirds == birds && ceggs == eggs &&
      coffspring == offspring)
    stop_routine("ScoreI");
  if (Cscore >= Escore) {
    stop_routine("Finalscore");
    if (CAs) CAs->Stop();
    set_active(pc5, true);
  }
  move_bar();
}

void Dead::summon() {
  set_active(ScoreWhole, true);
  if (CAs) CAs->Play();
  start_routine("ScoreI", ScoreI());
  start_routine("Finalscore", Finalscore());
  if (AdsManager::am) AdsManager::am->DisplayIAd();
  spawn = 1;
}

void Dead::exits() {
  if (active(ClickS)) {
    show(score, std::to_string(Escore));
    stop_routine("Finalscore");
  }
  if (active(RetG)) leave(levelToLoad2);
  if (active(escG)) leave(levelToLoad);
}

// Both exits end the run: the next scene that holds a run state starts a fresh one.
void Dead::leave(const std::string& scene) {
  if (CoStuff::cs) engine().destroy(CoStuff::cs->game_object_ptr());
  engine().load_scene(scene);
}

void Dead::move_bar() {
  // Day counts past the authored bar positions stop at the last one.
  const int i = day < static_cast<int>(points.size()) ? day : static_cast<int>(points.size()) - 1;
  const eng::GameObject* to = at(points, i).get();
  eng::GameObject* bar = bigbar.get();
  if (!to || !bar) return;
  if (bar->position().x != to->position().x)
    bar->set_position(eng::Vec3::move_towards(bar->position(), to->position(),
                                              moveSpeed * engine().delta_time()));
  if (bar->position().x == to->position().x) {
    if (Bas) Bas->Stop();
    set_active(ps2, true);
    set_active(Dmarker, true);
  }
}

Routine Dead::Daystuffp() {
  for (;;) {
    const int c = current < static_cast<int>(daystuff.size()) ? daystuff[static_cast<size_t>(current)] : 0;
    // current stays at slot 199 once it gets there while the loop goes on, so that slot is kept
    // from placing a marker; otherwise a code there would add another copy every 0.2 seconds.
    const bool ended = c != 0 && current == kSlots - 1;
    if (!ended && c >= 1 && c <= kCodes) {
      eng::GameObject* tmpl = at(markers, c - 1).get();
      eng::GameObject* where = at(Dpoints, current).get();
      if (tmpl && where) engine().instantiate(tmpl, where->position(), game_object().rotation());
    }
    if (current != kSlots - 1) current += 1;
    co_await seconds(0.2);
  }
}

Routine Dead::ScoreI() {
  for (;;) {
    count_up(cday, daysF, days);
    count_up(coffspring, offspring, offspringT);
    const struct {
      int& shown;
      int value;
      const Txt& text;
      const Obj& done;
    } tallies[] = {{cbunny, bunny, bunnyT, pc},
                   {cmouse, mouse, mouseT, pc2},
                   {cbirds, birds, birdsT, pc3},
                   {ceggs, eggs, eggsT, pc4}};
    // Each pass adds at most one to a tally, so 6 bunnies counted from 0 take six passes, half a
    // second apart; a tally of 0 is done on the first.
    for (const auto& t : tallies) {
      count_up(t.shown, t.value, t.text);
      if (t.shown == t.value) set_active(t.done, true);
    }
    co_await seconds(0.5);
  }
}

Routine Dead::Finalscore() {
  for (;;) {
    Cscore += 1;
    show(score, four_digits(Cscore));
    co_await seconds(0.001);
  }
}

ENG_REGISTER_COMPONENT(DeadC);
ENG_REGISTER_COMPONENT(Dead);

}  // namespace game
