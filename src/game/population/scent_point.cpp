#include "game/population/scent_point.h"

#include "game/audio/audio_manager.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "platform/input/input.h"

namespace game {

template <class Self>
void ScentPointT<Self>::show(bool on) {
  if (eng::GameObject* m = sp.get()) m->set_active(on);
  if (eng::SpriteRenderer* r = sps.get()) r->set_enabled(on);
  // The frame checks only ever hide a shown marker, so a hidden point needs no frame
  // tick: with a thousand points on the map that is most of their cost. Its routine and
  // its trigger calls do not depend on being enabled.
  this->set_enabled(shown());
}

template <class Self>
void ScentPointT<Self>::start() {
  set_enabled(shown());
  // What show() writes is watched, so "Stuff" knows when it is still as it left it.
  if (eng::GameObject* m = sp.get()) m->watch_switches();
  if (eng::SpriteRenderer* r = sps.get()) r->watch_switches();
  this->watch_switches();
  start_routine("Stuff", Stuff());
}

template <class Self>
eng::Routine ScentPointT<Self>::Stuff() {
  // The thousand points wake in the same frame, and each show() reads the marker object
  // and its picture, cold since the last pass: one cache miss after another, though
  // nearly always nothing changes. After a show() the marker, the picture and this
  // component agree with the view; while no watched flag has changed since (nor the
  // view), showing again would change nothing, so the pass only looks at its own frame.
  eng::Engine& e = engine();
  uint64_t as_left = UINT64_MAX;  // e.watched_changes() right after the last show()
  bool left_on = false;
  for (;;) {
    // While the scent view is not available the markers keep whatever state they have.
    if (const SnekHead* sh = SnekHead::sh.get(); sh && sh->toggle) {
      if (as_left != e.watched_changes() || left_on != sh->On) {
        show(sh->On);
        as_left = e.watched_changes();
        left_on = sh->On;
      }
    }
    co_await eng::seconds(0.25);
  }
}

template class ScentPointT<SPoint>;
template class ScentPointT<SPoint1>;

void SPoint::update() {
  const SnekHead* sh = SnekHead::sh.get();
  if (shown() && !(sh && sh->On)) show(false);
}

void SPoint::on_trigger_enter(eng::Collider2D& other) {
  if (!other.compare_tag("Sneek") || !shown()) return;
  if (AudioManager* am = AudioManager::am.get()) {
    const int k = engine().random_range(0, 4);
    eng::AudioSource* s = am->PointAs.get();
    if (s && static_cast<size_t>(k) < am->Pclipo.size()) {
      s->clip = am->Pclipo[k];
      s->Play();
    }
  }
  if (CoStuff* cs = CoStuff::cs.get()) cs->Spoints += 1;
  // Destroyed at once: the head's other colliders entering in the same pass find it gone.
  engine().destroy(&game_object());
}

void SPoint1::update() {
  const SnekHead* sh = SnekHead::sh.get();
  const bool released = eng::Input::of(engine()).key_up(eng::Key::LCtrl);
  if (released || (shown() && !(sh && sh->moo))) show(false);
}

void SPoint1::on_trigger_enter(eng::Collider2D& other) {
  if (other.compare_tag("Sneek")) engine().destroy(&game_object());
}

ENG_REGISTER_COMPONENT(SPoint);
ENG_REGISTER_COMPONENT(SPoint1);

}  // namespace game
