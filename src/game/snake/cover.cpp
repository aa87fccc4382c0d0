#include "game/snake/cover.h"

#include "game/snake/snek_head.h"

namespace game {

void GrassC::on_trigger_enter(eng::Collider2D& other) {
  if (other.game_object().tag() == "Unc" && grassc) grassc->set_active(true);
}

void GrassC::on_trigger_stay(eng::Collider2D& other) {
  if (other.game_object().tag() == "Unc" && grassc) grassc->set_active(true);
}

void GrassC::on_trigger_exit(eng::Collider2D& other) {
  if (other.game_object().tag() == "Unc" && grassc) grassc->set_active(false);
}

void Sniff::start() {
  transcale = 1;
  if (!test) start_routine("Speeg", Speeg());
}

void Sniff::on_enable() {
  if (!started()) return;  // the first set-up is start's
  transcale = 1;
  if (!test) start_routine("Speeg", Speeg());
}

void Sniff::update() {
  eng::GameObject& g = game_object();
  g.set_local_scale({transcale, transcale, g.local_scale().z});
  SnekHead* sh = SnekHead::sh.get();
  if (sh && sh->toggle && sp) sp->set_enabled(sh->On);
}

eng::Routine Sniff::Speeg() {
  co_await eng::seconds(5);
  for (int i = 0; i < 9; ++i) {
    transcale -= 0.1f;
    co_await eng::seconds(5);
  }
  transcale -= 0.1f;
  game_object().set_active(false);
  co_await eng::next_frame();
}

ENG_REGISTER_COMPONENT(GrassC);
ENG_REGISTER_COMPONENT(Sniff);

}  // namespace game
