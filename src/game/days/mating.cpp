/*
 * Two components share one mating through their flags. MatingInitiate watches the player: its
 * trigger sets `stop` on the mate and shows the prompt, and interact sets its own `mating`, which
 * it copies to SnekHead1 on each update. SnekHead1 then starts the Mating() routine once and holds
 * the pose every frame until end_mating() clears both flags and sets `leave`. From then on
 * go_away() keeps her moving and has the whole snake destroyed.
 */
#include "game/days/mating.h"

#include "game/audio/audio_manager.h"
#include "game/run/co_stuff.h"
#include "game/scoring/goals.h"
#include "game/snake/snek_head.h"

namespace game {

namespace {
eng::GameObject* player_head() {
  SnekHead* sh = SnekHead::sh.get();
  return sh ? &sh->game_object() : nullptr;
}

eng::AudioSource* music() {
  AudioManager* am = AudioManager::am.get();
  return am ? am->MusicAs.get() : nullptr;
}
}  // namespace

void SnekHead1::start() {
  start_routine("SnakeWander", SnakeWander());
  spawn = 1;
}

// At the default fTurnRate of 120, each pass turns her 2 x 120 = 240 degrees and then runs
// straight for a second.
eng::Routine SnekHead1::SnakeWander() {
  co_await eng::seconds(1);
  for (;;) {
    turning = true;
    co_await eng::seconds(2);
    turning = false;
    co_await eng::seconds(1);
  }
}

void SnekHead1::update() {
  const float dt = engine().delta_time();
  if (mating && spawn1 == 0) begin_mating();
  if (mating) hold_player();
  if (turning) game_object().rotate_z(fTurnRate * dt);
  if (leave) go_away();
  wander_step(dt);
}

void SnekHead1::begin_mating() {
  start_routine("Mating", Mating());
  eng::GameObject& head = game_object();
  eng::GameObject* holder = HanimT.get();
  eng::GameObject* whole = wholesnake.get();
  if (holder && whole) {
    // The holder goes under the whole snake before the head goes under the holder, giving the
    // chain wholesnake, HanimT, head; end_mating() puts the holder back under the head.
    holder->set_parent(whole);
    if (eng::GameObject* img = hanimg.get()) img->set_rotation(whole->rotation());
    holder->set_position(head.position());
    head.set_parent(holder);
  }
  if (eng::Animator* a = Hanim.get()) head.set_position(a->game_object().position());
  spawn1 = 1;
}

void SnekHead1::hold_player() {
  if (eng::Animator* a = Hanim.get()) game_object().set_position(a->game_object().position());
  // Only the player's rotation is set here; MatingInitiate::update() holds the position at
  // matepoint.
  if (eng::GameObject* p = player_head()) p->set_rotation(game_object().rotation());
}

void SnekHead1::go_away() {
  stop = false;
  // This also ends Mating(), which has done all its work by the time `leave` is set, and the
  // wander, so she departs on a straight course.
  stop_all_routines();
  // Once: every later frame of leaving would only ask again.
  if (!removal_scheduled_)
    if (eng::GameObject* whole = wholesnake.get()) engine().destroy(whole, 5);
  removal_scheduled_ = true;
}

void SnekHead1::wander_step(float dt) {
  if (!stop) {
    eng::GameObject& head = game_object();
    head.set_position(head.position() + head.up() * (fSpeed * dt));
    moving = true;
    // Set after the step, so the first step after a halt uses what the decay below has left: after
    // 0.4 s of standing, about 10 - 4 = 6.
    fSpeed = 10;
  }
  if (stop) {
    stop_routine("SnakeWander");
    turning = false;
    moving = false;
    // Marks the wander as not running, so the check below starts it again once `stop` clears,
    // unless she is leaving.
    spawn = 0;
  }
  if (fSpeed > 0 && !moving) fSpeed -= 10 * dt;
  if (spawn == 0 && !stop && !leave) {
    start_routine("SnakeWander", SnakeWander());
    spawn = 1;
  }
}

eng::Routine SnekHead1::Mating() {
  if (eng::Animator* a = Hanim.get()) a->set_enabled(true);
  if (eng::AudioSource* m = music()) m->Pause();
  co_await eng::seconds(20);

  if (eng::Animator* a = Hanim.get()) a->set_enabled(false);
  if (AudioManager* am = AudioManager::am.get())
    if (eng::AudioSource* love = am->loveAs.get()) love->Play();
  if (eng::GameObject* h = hearta.get())
    engine().instantiate(h, game_object().position(), h->rotation());
  // `mating` is still true during this second, so both heads stay held until 21 s after the start.
  co_await eng::seconds(1);

  end_mating();
  co_await eng::next_frame();
}

void SnekHead1::end_mating() {
  eng::GameObject& head = game_object();
  if (eng::GameObject* holder = HanimT.get()) holder->set_parent(&head);
  if (eng::GameObject* whole = wholesnake.get()) head.set_parent(whole);
  // Both flags must go: MatingInitiate copies its own into hers on each update and would switch
  // hers on again.
  if (MatingInitiate* m = mi.get()) m->mating = false;
  mating = false;
  // The player's head stays a top-level object until the snake next leaves a burrow.
  if (eng::GameObject* p = player_head()) p->set_parent(nullptr);
  turning = false;
  leave = true;
  if (Goals* g = Goals::gols.get()) g->matetimes += 1;
  if (eng::AudioSource* m = music()) m->Play();
  if (CoStuff* cs = CoStuff::cs.get()) cs->offspring += 25;
}

void MatingInitiate::update() {
  eng::GameObject* prompt = mater.get();
  // Reset every frame, so a turning parent cannot tilt the prompt.
  if (prompt) prompt->set_rotation(eng::Quat{});
  if (SnekHead1* her = sh1.get()) her->mating = mating;
  const SnekHead* sh = SnekHead::sh.get();
  eng::GameObject* head = player_head();
  if (canMate && sh && sh->EInteract && spawn == 0) {
    mating = true;
    if (head && matepoint) head->set_parent(matepoint.get());
    if (prompt) prompt->set_active(false);
    // Never set back to 0 here, which is what limits her to one mating.
    spawn = 1;
  }
  if (mating) {
    if (head && matepoint) head->set_position(matepoint->position());
    // Repeated each frame because a new trigger entry during the mating would show the prompt
    // again.
    if (prompt) prompt->set_active(false);
  }
}

void MatingInitiate::on_trigger_enter(eng::Collider2D& other) {
  if (!other.compare_tag("Sneek")) return;
  SnekHead1* her = sh1.get();
  // Once she is leaving, the player's approach must neither halt her nor offer the prompt.
  if (her && her->leave) return;
  if (her) her->stop = true;
  canMate = true;
  if (eng::GameObject* prompt = mater.get()) prompt->set_active(true);
}

void MatingInitiate::on_trigger_exit(eng::Collider2D& other) {
  if (!other.compare_tag("Sneek")) return;
  if (SnekHead1* her = sh1.get()) her->stop = false;
  canMate = false;
  if (eng::GameObject* prompt = mater.get()) prompt->set_active(false);
}

ENG_REGISTER_COMPONENT(SnekHead1);
ENG_REGISTER_COMPONENT(MatingInitiate);

}  // namespace game
