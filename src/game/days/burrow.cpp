/*
 * Runs the stay in a burrow as a small state machine stepped by update(), with Espawn as its
 * phase: 0 outside, 1 inside, 2 on the way out. A press of interact in the trigger sets `change`;
 * the next update sees it disagree with burrowI's active state and calls went_in(), which starts
 * the night or the tutorial rest, or loads the end scene. Goin() later sets canreturn, a further
 * press starts Getout(), and clearing `change` there brings came_out(). CutsceneEnd works apart
 * from this, on its own timed routine.
 */
#include "game/days/burrow.h"

#include "game/ads/ads_manager.h"
#include "game/audio/audio_manager.h"
#include "game/authored.h"
#include "game/run/co_stuff.h"

namespace game {

using eng::next_frame;
using eng::Routine;
using eng::seconds;

namespace {
AudioManager* audio() { return AudioManager::am.get(); }
// The member pointer is looked up on the director at the time of the call; with no director or an
// unset source nothing plays.
void play(eng::Ref<eng::AudioSource> AudioManager::*source) {
  if (audio() && (audio()->*source)) (audio()->*source)->Play();
}
bool interact_pressed() { return SnekHead::sh && SnekHead::sh->EInteract; }
}  // namespace

void Burrow2::start() { sh = SnekHead::sh; }

void Burrow2::validate(std::vector<std::string>& problems) const {
  if (Tests) return;  // the tutorial burrow has no night
  if (currentI.size() < static_cast<size_t>(kLastDay))
    problems.push_back("currentI has " + std::to_string(currentI.size()) +
                       " entries; days 1 to " + std::to_string(kLastDay - 1) +
                       " each need one (indexed by the day, " + std::to_string(kLastDay) +
                       " entries)");
  // Entry 0 belongs to no day, so its value is not checked.
  for (size_t d = 1; d < currentI.size() && d < static_cast<size_t>(kLastDay); ++d)
    if (currentI[d] < 0 || currentI[d] >= CoStuff::kSlots)
      problems.push_back("currentI[" + std::to_string(d) + "] = " + std::to_string(currentI[d]) +
                         " is not a time slot (0 to " + std::to_string(CoStuff::kSlots - 1) + ")");
}

void Burrow2::on_trigger_enter(eng::Collider2D& other) {
  if (!other.game_object().compare_tag("Sneek")) return;
  cangoin = true;
  if (SnekHead::sh) SnekHead::sh->burrowA = true;
}

void Burrow2::on_trigger_exit(eng::Collider2D& other) {
  if (!other.game_object().compare_tag("Sneek")) return;
  cangoin = false;
  if (SnekHead::sh) SnekHead::sh->burrowA = false;
}

void Burrow2::update() {
  if (change && !active(burrowI))
    went_in();
  else if (!change && active(burrowI))
    came_out();
  if (canreturn && interact_pressed() && Espawn == 1) {
    start_routine("Getout", Getout());
    // canreturn stays true for another 0.8 s, until Getout() clears it; phase 2 keeps a second
    // press from starting the routine again.
    Espawn = 2;
  }
  if (so && sh && movep) sh->game_object().set_rotation(movep->rotation());
  if (interact_pressed() && cangoin && Espawn == 0) going_in();
}

void Burrow2::went_in() {
  if (sh) sh->inburrow = true;
  set_active(burrowI, true);
  if (audio() && audio()->MusicAs) audio()->MusicAs->Pause();
  if (Tests) {
    start_routine("GoinT", GoinT());
  } else if (!CoStuff::cs || CoStuff::cs->Day < kLastDay) {
    // Also the way taken without a CoStuff, when there is no day to compare.
    start_routine("Goin", Goin());
  } else {
    engine().load_scene(LevelToLoad);
  }
}

void Burrow2::came_out() {
  set_active(burrowI, false);
  if (sh) sh->inburrow = false;
}

void Burrow2::going_in() {
  if (!change) {
    change = true;
    // A tree burrow's circle collider stays off from here until Getout() turns it back on.
    if (tree && circ) circ->set_enabled(false);
  }
  Espawn = 1;
}

void Burrow2::settle_in(bool disable_interact) {
  so = true;
  if (sh) sh->rest_at(movep.get());
  if (disable_interact && SnekHead::sh && SnekHead::sh->bb2) SnekHead::sh->bb2->set_enabled(false);
  set_bool(anim, "Back", true);
}

// The waits add up to the nine seconds: 6 before nightfall, 0.2 as the length of the "change"
// pulse, 2.8 until morning.
Routine Burrow2::Goin() {
  settle_in(true);
  co_await seconds(6);
  play(&AudioManager::BarrAs);
  set_bool(lightanim, "Change", true);
  if (Day::dayS) set_bool(Day::dayS->anim, "change", true);
  co_await seconds(0.2);
  set_bool(lightanim, "Change", false);
  if (Day::dayS) set_bool(Day::dayS->anim, "change", false);
  // The day before it advances picks the next day's first slot; a day with no entry
  // (past the authored list) leaves the timeline where it is.
  if (CoStuff* cs = CoStuff::cs.get(); cs && cs->Day >= 0 && cs->Day < static_cast<int>(currentI.size()))
    cs->current = currentI[static_cast<size_t>(cs->Day)];
  co_await seconds(2.8);
  if (sh) sh->pass_night();
  // No wait separates this from the day's advance, so a press cannot start Getout() while Day
  // still holds the old value.
  canreturn = true;
  if (CoStuff::cs) CoStuff::cs->Day += 1;
  co_await next_frame();
}

Routine Burrow2::GoinT() {
  settle_in(false);
  co_await seconds(6);
  engine().load_scene(LevelToLoad);
}

Routine Burrow2::Getout() {
  set_bool(anim, "Back", false);
  co_await seconds(0.8);
  if (sh) sh->wake_up();
  // Espawn stays 2 for 0.5 s more, so a press in that time cannot send the snake straight back in.
  change = so = canreturn = false;
  if (CoStuff::cs) CoStuff::cs->cEnergy = 100;
  co_await seconds(0.5);
  if (AdsManager::am) AdsManager::am->DisplayIAd();
  if (tree && circ) circ->set_enabled(true);
  play(&AudioManager::MusicAs);
  Espawn = 0;
  if (sh) sh->start_new_day();
  co_await next_frame();
}

void CutsceneEnd::start() { start_routine("EndThing", EndThing()); }

void CutsceneEnd::update() {
  if (FinishB && FinishB->active_self()) engine().load_scene(levelToLoad);
}

Routine CutsceneEnd::EndThing() {
  co_await seconds(8);
  set_active(challenge, true);
  if (AudioManager::am && AudioManager::am->AchAs) AudioManager::am->AchAs->Play();
  set_active(ps, true);
  co_await seconds(3);
  set_active(ps, false);
  co_await next_frame();
}

ENG_REGISTER_COMPONENT(Burrow2);
ENG_REGISTER_COMPONENT(CutsceneEnd);

}  // namespace game
