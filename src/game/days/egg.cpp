/*
 * Both trigger callbacks lead to eat(), which reacts to the bite area alone, rewards the snake,
 * records the egg and destroys it; a bite first noticed on a stay is silent.
 */
#include "game/days/egg.h"

#include "game/audio/audio_manager.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"

namespace game {

namespace {
constexpr std::string_view kBite[] = {"Bite"};
}  // namespace

void Egg::eat(eng::Collider2D& other, bool with_sound) {
  // Enter and stay can both report the same bite; the flag keeps the 15 hunger and the egg count
  // from being added twice.
  if (eaten_ || !other.compare_tag(kBite[0])) return;
  eaten_ = true;
  if (SnekHead* sh = SnekHead::sh.get()) {
    if (eng::GameObject* f = sh->Fboi.get()) f->set_active(true);
    sh->hunger += 15;
  }
  if (CoStuff* cs = CoStuff::cs.get()) {
    cs->write_event(kEgg);
    cs->egg += 1;
  }
  if (with_sound)
    if (AudioManager* am = AudioManager::am.get())
      if (eng::AudioSource* s = am->EggAs.get()) s->Play();
  engine().destroy(&game_object());
}

void Egg::on_trigger_enter(eng::Collider2D& other) { eat(other, true); }
void Egg::on_trigger_stay(eng::Collider2D& other) { eat(other, false); }

std::span<const std::string_view> Egg::stay_tags() const { return kBite; }

ENG_REGISTER_COMPONENT(Egg);

}  // namespace game
