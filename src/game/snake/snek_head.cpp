/*
 * Drives the player's head: update() turns stick, button and contact flags into movement, bites,
 * drinking and damage, while the meters drain on timers. Trigger callbacks and the two button
 * components mostly raise flags such as CanDrink, MBite and EInteract, and a later update() acts
 * on them. Whatever lasts longer than a frame is a named routine that writes back into the same
 * fields. Counters such as hungint, spawnSpr and IntSpawn keep a lasting condition from starting
 * its routine again.
 */
#include "game/snake/snek_head.h"

#include "game/authored.h"
#include "game/run/co_stuff.h"
#include "game/run/play_state.h"
#include "game/snake/feedback.h"
#include "platform/core/handles.h"

namespace game {

using eng::next_frame;
using eng::Routine;
using eng::seconds;

namespace {
void play_if_idle(const eng::Ref<eng::AudioSource>& s) {
  if (s && !s->isPlaying()) s->Play();
}
}  // namespace

bool SnekHead::deflected(const eng::Joystick* j) { return j && j->deflected(); }

void SnekHead::awake() {
  eng::claim_handle(sh, this);
  eng::claim_handle<PlayerGauge>(player, this);
}

// In the tutorial no routine starts, so the meters do not drain. Otherwise three meters are
// filled, but health keeps its value.
void SnekHead::start() {
  if (tutorial) return;
  weewoo = true;
  hunger = thirst = energy = 100;
  start_routine("Startthing", Startthing());
  start_routine("Starving", Starving());
  start_routine("Thirsty", Thirsty());
  start_routine("DeEnergy", DeEnergy());
}

// The frame of the head, in this order; only the first four steps run while the snake is
// dead, in the tutorial's hands or paused.
void SnekHead::update() {
  clear_starving_latch();
  follow_turn_buttons();
  stop_licking_when_dead();
  keep_flat_outside_capture();
  if (held_still()) return;
  sort_above_burrow();
  clamp_meters();
  tire();
  show_low_energy();
  show_hidden();
  die_of_wounds();
  starve_or_recover();
  steer();
  start_drinking();
  end_sprint();
  crawl();
  rustle_in_cover();
  follow_scent_view();
  stop_when_let_go();
  bite_step();
  coast();
  take_hit();
}

void SnekHead::clear_starving_latch() {
  if (hungint != 0 && thirst > 0 && hunger > 0) hungint = 0;
}

void SnekHead::follow_turn_buttons() {
  if (tutorial) return;
  LTurn = active(LGo);
  RTurn = active(RGo);
}

void SnekHead::stop_licking_when_dead() {
  if (Dead) set_bool(tongue, "Lick", false);
}

// Outside a capture the head stays flat in the play plane and at its own size.
void SnekHead::keep_flat_outside_capture() {
  if (biting) return;
  eng::GameObject& head = game_object();
  if (head.local_scale().x != 1.f) head.set_local_scale({1, 1, 1});
  if (head.rotation().y != 0.f) head.set_rotation(eng::Quat::z_rotation(head.euler_angles().z));
}

bool SnekHead::held_still() const { return Dead || tutorial || PauseState::play_paused(); }

void SnekHead::sort_above_burrow() {
  if (!sp) return;
  int order = inburrow ? 24 : 3;
  if (sp->sortingOrder != order) sp->sortingOrder = order;
}

void SnekHead::clamp_meters() {
  if (thirst > 100) thirst = 100;
  if (hunger > 100) hunger = 100;
  if (thirst < 0) thirst = 0;
  if (hunger < 0) hunger = 0;
}

// Out of energy, a moving snake crawls at 3.
void SnekHead::tire() {
  if (energy < 0) energy = 0;
  // Must come before crawl(), which moves at the current fSpeed and only then restores
  // overallSpeed; the 3 therefore has to be set again each frame.
  if (energy <= 0 && moving && fSpeed != 3) fSpeed = 3;
}

void SnekHead::show_low_energy() {
  if (energy < 25 && Lenergy && !Lenergy->active_self())
    Lenergy->set_active(true);
  else if (Lenergy && Lenergy->active_self() && energy > 25)
    Lenergy->set_active(false);
}

void SnekHead::show_hidden() {
  if (HiddenT && HiddenT->enabled() != hidden) HiddenT->set_enabled(hidden);
}

void SnekHead::die_of_wounds() {
  if (!(health <= 0)) return;
  set_active(Death, true);
  Dead = true;
}

// An empty meter starts the dying clock once; filling both stops it.
void SnekHead::starve_or_recover() {
  // One empty meter is enough to start losing health, but both must be above zero to stop. Dying
  // takes 1 health at once and then 1 every 2 seconds, so 100 health lasts 99 waits, or 198
  // seconds.
  if ((thirst <= 0 || hunger <= 0) && hungint == 0) {
    start_routine("Dying", Dying());
    dye = true;
    hungint += 1;
  }
  if (dye && thirst > 0 && hunger > 0) {
    stop_routine("Dying");
    dye = false;
  }
}

// During a bite both head colliders are off; otherwise the head turns, may start a
// sprint, and licks while the scent view is on.
void SnekHead::steer() {
  if (biting) {
    switch_on(headN, false);
    switch_on(HeadG, false);
    return;
  }
  const float dt = engine().delta_time();
  eng::GameObject& head = game_object();
  if (!is_on(headN) && !is_on(HeadG)) switch_on(HeadG, true);
  if (LTurn) head.rotate_z(fTurnRate * dt);
  if (RTurn) head.rotate_z(-fTurnRate * dt);
  // spawnSpr stays at 1 after the Sprint routine has run out, so a stick that is still held does
  // not start a second sprint; end_sprint() lowers it on release.
  if (joySpr && spawnSpr == 0 && energy > 0 &&
      (joySpr->Horizontal() != 0.f || joySpr->Vertical() != 0.f)) {
    start_routine("Sprint", Sprint());
    sprint = true;
    spawnSpr += 1;
  }
  if (moo)
    set_bool(tongue, "Lick", true);
  else if (get_bool(tongue, "Lick"))
    set_bool(tongue, "Lick", false);
}

void SnekHead::start_drinking() {
  if (!(EInteract && CanDrink && IntSpawn == 0)) return;
  start_routine("Drinkies", Drinkies());
  IntSpawn += 1;
}

// Letting go of the sprint stick ends the sprint and costs energy.
void SnekHead::end_sprint() {
  if (deflected(joySpr.get()) || !(energy > 0) || spawnSpr < 1) return;
  stop_routine("Sprint");
  sprint = false;
  spawnSpr = 0;
  fSpeed = overallSpeed;
  energy -= static_cast<float>(e1);
}

// The head moves along its up axis while the stick is held, or coasts on its speed.
void SnekHead::crawl() {
  if (biting || Drinking) return;
  eng::GameObject& head = game_object();
  const bool mv = deflected(joy.get());
  if (head.local_scale().x != 1.f) head.set_local_scale({1, 1, 1});
  if (mv || weewoo || fSpeed > 0)
    head.set_local_position(head.local_position() + head.up() * (fSpeed * engine().delta_time()));
  if (mv) {
    // A sprint or a bite sets its own speed, which this line would otherwise overwrite within a
    // frame.
    if (!sprint && BiteSpawn == 0) fSpeed = overallSpeed;
    moving = true;
    play_if_idle(As);
  }
}

void SnekHead::rustle_in_cover() {
  if (hidden) {
    if (moving && Br && !Br->isPlaying()) Br->Play();
    if (!moving) stop(Br);
  } else {
    stop(Br);
  }
}

void SnekHead::follow_scent_view() {
  if (active(Bub1)) On = false;
  if (active(Bub2)) On = true;
  if (toggle) moo = On;
}

void SnekHead::stop_when_let_go() {
  if (deflected(joy.get())) return;
  moving = false;
  stop(As);
}

// Without the stick the speed runs down at 10 per second; held again, it is back.
void SnekHead::coast() {
  const float dt = engine().delta_time();
  // From 10 the speed is gone in about a second. The last step can end slightly below zero, which
  // crawl() treats as standing still.
  if (fSpeed > 0 && !moving) fSpeed -= 10 * dt;
  if (fSpeed <= 0 && moving && BiteSpawn == 0) fSpeed = overallSpeed;
}

// A hit costs 5 health and shakes the view; the next counts after DReset.
void SnekHead::take_hit() {
  // TakingDamage stays up until DReset() clears it, so spawn is what limits a hit to one charge of
  // 5. Health that reaches zero here is noticed by die_of_wounds() on the next frame.
  if (!(TakingDamage && spawn == 0)) return;
  health -= 5;
  if (test::tt) test::tt->request_shake();
  start_routine("DReset", DReset());
  spawn += 1;
}

// MBite is the request and BiteSpawn tells whether it has been acted on. The first frame of a
// request plays the bite and, with energy left, starts the lunge; dropping MBite re-arms the step.
void SnekHead::bite_step() {
  if (!MBite) {
    if (BiteSpawn != 0) BiteSpawn = 0;
  } else if (BiteSpawn != 0) {
    if (BiteSpawn >= 1) start_routine("BReset", BReset());
  } else {
    set_bool(anim, "Bite", true);
    if (bites) bites->Play();
    if (energy > 0) start_routine("Lunge", Lunge());
    BiteSpawn += 1;
    // The component raises MBite from on_enable(), so it has to be disabled before the button can
    // enable it again.
    if (bb) bb->set_enabled(false);
    start_routine("BReset", BReset());
  }
}

void SnekHead::on_trigger_enter(eng::Collider2D& other) {
  const std::string& tag = other.game_object().tag();
  if (tag == "Hide") {
    hidden = true;
  } else if (tag == "Agua") {
    CanDrink = true;
  } else if (tag == "Rock") {
    switch_on(headN, true);
    switch_on(HeadG, false);
  } else if (tag == "BoarB") {
    if (sh) sh->take_damage();
  }
}

namespace {
// on_trigger_stay() picks entries by position, 0 for cover and 1 for water, so reordering them
// would swap the flags. The array is static, which keeps the span from stay_tags() valid.
constexpr std::string_view kStayTags[] = {"Hide", "Agua"};
}  // namespace

void SnekHead::on_trigger_stay(eng::Collider2D& other) {
  const std::string& tag = other.game_object().tag();
  // Repeating the enter assignment lets the second of two overlapping areas set the flag
  // again after the first one cleared it on leaving.
  if (tag == kStayTags[0])
    hidden = true;
  else if (tag == kStayTags[1])
    CanDrink = true;
}

std::span<const std::string_view> SnekHead::stay_tags() const { return kStayTags; }

void SnekHead::on_trigger_exit(eng::Collider2D& other) {
  const std::string& tag = other.game_object().tag();
  if (tag == "Hide") {
    hidden = false;
  } else if (tag == "Agua") {
    CanDrink = false;
  } else if (tag == "Rock") {
    switch_on(headN, false);
    switch_on(HeadG, true);
  }
}

// ---- routines

Routine SnekHead::Startthing() {
  // The opening glide needs no stick: coast() takes a starting speed of 10 down to about zero in
  // this second, which carries the head about 5 units.
  weewoo = true;
  co_await seconds(1);
  fSpeed = 0;
  weewoo = false;
  moving = false;
}

Routine SnekHead::Sprint() {
  fSpeed = sprintSpeed;
  co_await seconds(3);
  fSpeed = overallSpeed;
  sprint = false;
}

Routine SnekHead::Starving() {
  for (;;) {
    hunger -= 1;
    co_await seconds(10);
  }
}

Routine SnekHead::Thirsty() {
  for (;;) {
    thirst -= 1;
    co_await seconds(10);
  }
}

Routine SnekHead::DeEnergy() {
  for (;;) {
    energy -= 1;
    co_await seconds(5);
  }
}

Routine SnekHead::Dying() {
  for (;;) {
    health -= 1;
    co_await seconds(2);
  }
}

Routine SnekHead::Drinkies() {
  set_bool(anim, "Drink", true);
  Drinking = true;
  thirst += 25;
  co_await seconds(1);
  thirst += 25;
  co_await seconds(1);
  set_bool(anim, "Drink", false);
  Drinking = false;
  if (CoStuff::cs) CoStuff::cs->write_event(kDrink);
  // Both are cleared in the same step, so the press that started this drink cannot start another.
  IntSpawn = 0;
  EInteract = false;
  if (bb2) bb2->set_enabled(false);
  co_await next_frame();
}

// Hits that arrive during the half second are dropped with the flag, so steady hits cost 5 health
// about every half second.
Routine SnekHead::DReset() {
  co_await seconds(0.5);
  TakingDamage = false;
  spawn = 0;
}

Routine SnekHead::BReset() {
  co_await seconds(0.8);
  set_bool(anim, "Bite", false);
  co_await next_frame();
}

// Speed 30 for 0.2 seconds carries the head about 6 units, and weewoo makes it move even without
// the stick.
Routine SnekHead::Lunge() {
  weewoo = true;
  if (!biting) energy -= static_cast<float>(e2);
  fSpeed = 30;
  co_await seconds(0.2);
  weewoo = false;
  // MBite must fall together with BiteSpawn, or bite_step() would take the same press for a new
  // bite.
  MBite = false;
  fSpeed = overallSpeed;
  BiteSpawn = 0;
  co_await next_frame();
}

Routine SnekHead::NewDayReset() {
  inburrow = false;
  biting = false;
  co_await next_frame();
}

// ---- burrows

void SnekHead::rest_at(eng::GameObject* spot) {
  // While biting is set, crawl() and steer() do not move the head. It is held even without a spot;
  // only the attachment is skipped.
  biting = true;
  fSpeed = 0;
  if (!spot) return;
  game_object().set_parent(spot);
  game_object().set_position(spot->position());
}

void SnekHead::wake_up() {
  biting = false;
  fSpeed = overallSpeed;
  if (wholesnek) game_object().set_parent(wholesnek.get());
  inburrow = false;
  energy = 100;
}

// The costs may take a meter below zero: hunger 40 with the default cost of 50 gives -10, which
// clamp_meters() raises to 0 and starve_or_recover() then treats as empty.
void SnekHead::pass_night() {
  health = 100;
  hunger -= static_cast<float>(hN);
  thirst -= static_cast<float>(tN);
}

// Both button components are switched off because only a fresh enabling runs on_enable() and
// raises their flag.
void SnekHead::start_new_day() {
  start_routine("NewDayReset", NewDayReset());
  switch_on(bb2, false);
  fSpeed = overallSpeed;
  MBite = false;
  switch_on(bb, false);
}

// ---- the two pulse components

void ButtonBoi::on_enable() {
  if (SnekHead::sh) SnekHead::sh->MBite = true;
  start_routine("Breset", Breset());
}

Routine ButtonBoi::Breset() {
  co_await seconds(2);
  if (SnekHead::sh) SnekHead::sh->MBite = false;
  set_enabled(false);
}

void ButtonBoi2::on_enable() {
  if (SnekHead::sh) SnekHead::sh->EInteract = true;
  start_routine("ResetA", ResetA());
}

// An interact press stays valid for up to two seconds, so one made just short of the water can
// still start a drink on reaching it.
Routine ButtonBoi2::ResetA() {
  co_await seconds(2);
  if (SnekHead::sh) SnekHead::sh->EInteract = false;
  set_enabled(false);
}

ENG_REGISTER_COMPONENT(SnekHead);
ENG_REGISTER_COMPONENT(ButtonBoi);
ENG_REGISTER_COMPONENT(ButtonBoi2);

}  // namespace game
