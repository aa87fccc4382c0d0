/*
 * Runs a capture from the first bite to the meal. A bite latches the snake's head onto the
 * creature and sets `ActiveB`; from then on update shows the prompt at `current`, an index this
 * code only reads. Once `current` reaches `howmany` and the snake bites with `MBite` set, EatStuff
 * leads to `constrict`, which lets it score the meal and destroy the creature. A mouse or bird is
 * eaten within one call, while a bunny first goes through a coil routine.
 */
#include "game/capture/grab.h"

#include <cstring>

#include "game/audio/audio_manager.h"
#include "game/creatures/food_boi.h"
#include "game/population/enemy_spawns.h"
#include "game/run/co_stuff.h"
#include "game/scoring/goals.h"
#include "game/snake/feedback.h"
#include "game/snake/snek_head.h"
#include "platform/core/handles.h"

namespace game {

namespace {

template <class T>
T* entry_at(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? const_cast<T*>(&v[static_cast<size_t>(i)])
                                                  : nullptr;
}

}  // namespace

void GrabComp::awake() { eng::claim_handle(gc, this); }

// ---- shared

template <class C>
void GrabBase<C>::validate(std::vector<std::string>& problems) const {
  if (D.size() < 4) problems.push_back("D needs 4 prompt templates, one per direction");
  if (Dsp.size() < 4) problems.push_back("Dsp needs 4 prompt spawn points, one per direction");
  if (arrowholder.size() < 5) problems.push_back("arrowholder needs at least 5 entries");
  if (udlr.empty()) problems.push_back("udlr needs at least one latch point");
}

template <class C>
eng::GameObject* GrabBase<C>::prompt_at(int i) const {
  auto* r = entry_at(arrowholder, i);
  return r ? r->get() : nullptr;
}

template <class C>
void GrabBase<C>::set_up() {
  howmany = engine().random_range(3, 6);
  sh = SnekHead::sh;
  this->start_routine("StartStuff", StartStuff());
}

// Fills `arrowholder` from slot 0 up to `howmany`, then checks again every frame. `hm` moves on
// only after a copy is stored, so a draw that finds no template is retried with a new direction on
// the next frame.
template <class C>
eng::Routine GrabBase<C>::StartStuff() {
  for (;;) {
    while (hm < howmany) {
      int c = engine().random_range(0, 4);
      WhichDirection = c;
      auto* tmpl = entry_at(D, c);
      auto* spawn = entry_at(Dsp, c);
      auto* slot = entry_at(arrowholder, hm);
      // A template or holder missing from the authored arrays makes no prompt; the
      // scene check reports arrays that are too short.
      if (!tmpl || !*tmpl || !slot) break;
      eng::Vec3 where = spawn && *spawn ? (*spawn)->position() : (*tmpl)->position();
      eng::GameObject* copy =
          engine().instantiate(tmpl->get(), where, (*tmpl)->rotation(), this->game_object_ptr());
      *slot = copy;
      hm += 1;
    }
    co_await eng::next_frame();
  }
}

// Moves the head onto each point nearer than those before it, so it ends on the nearest: distances
// 5, 3 and 4 move it twice and leave it on the second. `yo` then blocks another latch until
// release_head_to_snake clears it.
template <class C>
bool GrabBase<C>::latch(eng::Collider2D& bite) {
  if (!sh) return false;
  bool moved = false;
  if (!yo) {
    float best = std::numeric_limits<float>::infinity();
    // Copied before the head moves, so every distance is measured from the same place even if the
    // bite collider moves with the head.
    eng::Vec3 from = bite.game_object().position();
    eng::GameObject& head = sh->game_object();
    for (auto& p : udlr) {
      if (!p) continue;
      float d = eng::Vec3::distance(from, p->position());
      if (d < best) {
        head.set_parent(p.get());
        head.set_position(p->position());
        moved = true;
        yo = true;
        if (test::tt) test::tt->request_squeeze();
        best = d;
      }
    }
  }
  return moved;
}

template <class C>
void GrabBase<C>::QTEList() {
  eng::GameObject* p = prompt_at(current);
  if (current < howmany && sh && sh->biting && p && !p->active_self()) p->set_active(true);
}

template <class C>
void GrabBase<C>::keep_upright() {
  eng::GameObject& g = this->game_object();
  const eng::Quat w = g.rotation();
  // The upright turn is a function of the world rotation alone, and that comes back the
  // same, bit for bit, on every frame the creature does not turn: its Euler angles and
  // their sines were most of this step.
  if (!upright_known_ || std::memcmp(&w, &upright_from_, sizeof w) != 0) {
    const eng::Vec3 e = w.euler_angles();
    upright_from_ = w;
    upright_ = eng::Quat::euler({e.x, e.y, 0});
    upright_known_ = true;
  }
  g.set_rotation(upright_);
}

// Needs `sh` set, which both EatStuff methods check first. Clearing `ActiveB` stops update from
// calling EatStuff again, so the meal is not counted twice if this component lives on for another
// frame.
template <class C>
void GrabBase<C>::release_head_to_snake() {
  yo = false;
  sh->release_from_capture();
  ActiveB = false;
}

// ---- mice and birds

void EnemyGrabbedTest::start() {
  set_up();
  start_routine("OStuff", OStuff());
}

eng::Routine EnemyGrabbedTest::OStuff() {
  for (;;) {
    if (Mouse* m = mouse.get()) {
      if (!ActiveB && !m->bird && m->sp) m->sp->sortingOrder = 2;
      if (current >= howmany && sh && sh->biting) m->moveSpeed = 0;
    }
    co_await eng::seconds(1);
  }
}

// The collider and drawing-order changes happen only when the head newly latches. A repeated bite
// while `yo` is set still enters a fresh BitState and holds the snake again.
void EnemyGrabbedTest::on_trigger_enter(eng::Collider2D& other) {
  if (other.game_object().tag() != "Bite" || !sh) return;
  bool moved = latch(other);
  if (moved) {
    if (sh->cc) sh->cc->isTrigger = true;
    if (mouse && mouse->sp) mouse->sp->sortingOrder = 1;
  }
  if (mouse) mouse->ChangeState(std::make_unique<BitState>());
  ActiveB = true;
  sh->hold_for_capture();
}

void EnemyGrabbedTest::update() {
  keep_upright();
  if (!sh) return;
  if (current <= howmany && sh->biting && ActiveB) QTEList();
  if (sh->biting && ActiveB) EatStuff();
}

void EnemyGrabbedTest::EatStuff() {
  Mouse* m = mouse.get();
  if (!sh || !m) return;
  AudioManager* am = AudioManager::am.get();
  if (sh->MBite && sh->biting && current >= howmany && !constrict && ActiveB) {
    // The death cry goes out on the slot the creature last held, held now or not.
    if (am && !m->bird) am->play_voice(Voice::Mouse, m->WhichAp, 1);
    if (am && m->bird) am->play_voice(Voice::Bird, m->WhichAp, 0, 0.5f);
    if (cp) {
      sh->game_object().set_parent(cp.get());
      sh->game_object().set_position(cp->position());
      sh->game_object().set_rotation(cp->rotation());
    }
    // Set here, it lets the block below run in the same call, so the meal follows with no delay.
    constrict = true;
    if (m->sp) m->sp->sortingOrder = 1;
  }
  if (constrict && sh->MBite && sh->biting) {
    if (FoodBoi::fb) FoodBoi::fb->other = true;
    sh->set_capture_triggers(false);
    release_head_to_snake();
    if (sh->Fboi) sh->Fboi->set_active(true);
    // Copied now because it is read again after the creature is destroyed. With `toot` set, a
    // mouse earns no event, count or goal, while a bird still scores; in both cases `enemyamt`
    // stays as it was.
    const bool toot = m->toot;
    if (m->bird) {
      if (CoStuff::cs) {
        CoStuff::cs->write_event(kBird);
        CoStuff::cs->bird += 1;
      }
      if (Goals::gols) Goals::gols->birdB = true;
    } else if (!toot) {
      if (CoStuff::cs) {
        CoStuff::cs->write_event(kMouse);
        CoStuff::cs->mouse += 1;
      }
      if (Goals::gols) Goals::gols->mouseB = true;
    }
    // The controller and its prompts go with the creature.
    engine().destroy(m->game_object_ptr());
    if (!toot && EnemySpawns::es) EnemySpawns::es->enemyamt -= 1;
  }
}

// ---- bunnies

void EnemyGrabbedTest1::start() {
  set_up();
  start_routine("OStuff", OStuff());
}

// The crawl speed of 1 applies between the last prompt and the coil. EatStuff sets the drawing
// order to 1 when the coil starts, and testing for it here keeps this loop from overwriting the 0
// that Constrict sets.
eng::Routine EnemyGrabbedTest1::OStuff() {
  for (;;) {
    if (Bun* b = mouse.get()) {
      if (!ActiveB && b->sp) b->sp->sortingOrder = 2;
      if (current >= howmany && sh && sh->biting && b->sp && b->sp->sortingOrder != 1)
        b->moveSpeed = 1;
    }
    co_await eng::seconds(1);
  }
}

void EnemyGrabbedTest1::on_trigger_enter(eng::Collider2D& other) {
  if (other.game_object().tag() != "Bite" || !sh) return;
  latch(other);
  if (mouse) mouse->ChangeState(std::make_unique<BitState1>());
  ActiveB = true;
  sh->hold_for_capture();
}

void EnemyGrabbedTest1::update() {
  keep_upright();
  if (!sh) return;
  if (sh->biting && ActiveB) EatStuff();
  if (current <= howmany && sh->biting && ActiveB) QTEList();
}

// The first block starts the coil and the second waits for it to raise `constrict`. The running
// check matters because `constrict` stays false for the coil's first 0.25 seconds, when every
// update would otherwise start it again.
void EnemyGrabbedTest1::EatStuff() {
  Bun* b = mouse.get();
  if (!sh || !b) return;
  AudioManager* am = AudioManager::am.get();
  if (sh->MBite && sh->biting && current >= howmany && !constrict && ActiveB &&
      !routine_running("Constrict")) {
    if (am && am->ConstrictS) am->ConstrictS->Play();
    start_routine("Constrict", Constrict());
    if (b->sp) b->sp->sortingOrder = 1;
  }
  if (constrict && sh->MBite && sh->biting) {
    if (FoodBoi::fb) FoodBoi::fb->bun = true;
    sh->set_capture_triggers(false);
    if (CoStuff::cs) CoStuff::cs->write_event(kBunny);
    release_head_to_snake();
    if (sh->Fboi) sh->Fboi->set_active(true);
    // The coil routine stops this sound itself only about 6.25 seconds after it starts, so an
    // earlier meal has to stop it here.
    if (am && am->ConstrictS && am->ConstrictS->isPlaying()) am->ConstrictS->Stop();
    if (CoStuff::cs) CoStuff::cs->buns += 1;
    engine().destroy(b->game_object_ptr());
    if (EnemySpawns::es) EnemySpawns::es->enemyamt -= 1;
  }
}

eng::Routine EnemyGrabbedTest1::Constrict() {
  if (Bun* b = mouse.get()) b->moveSpeed = 0;
  if (sh && cp) {
    sh->game_object().set_parent(cp.get());
    sh->game_object().set_position(cp->position());
  }
  if (anim) anim->SetBool("Y", true);
  co_await eng::seconds(0.25);
  if (Bun* b = mouse.get(); b && b->sp) b->sp->set_enabled(false);
  if (ohead) ohead->set_active(true);
  constrict = true;
  co_await eng::seconds(6);
  if (AudioManager::am && AudioManager::am->ConstrictS) AudioManager::am->ConstrictS->Stop();
  co_await eng::next_frame();
}

// The template bodies live in this source file, so a controller for another creature type needs
// its own line here or it will not link.
template class GrabBase<Mouse>;
template class GrabBase<Bun>;

ENG_REGISTER_COMPONENT(GrabComp);
ENG_REGISTER_COMPONENT(EnemyGrabbedTest);
ENG_REGISTER_COMPONENT(EnemyGrabbedTest1);

}  // namespace game
