#include "game/hazards/bounds.h"

#include <string>

#include "game/creatures/walker.h"
#include "game/snake/snek_head.h"

namespace game {

namespace {
bool is_snake(const eng::Collider2D& c) { return c.compare_tag("Sneek") || c.compare_tag("SnkB"); }

bool has_body(const eng::GameObject& o) {
  auto* rb = o.get_component<eng::Rigidbody2D>();
  return rb && rb->enabled();
}

// The player's snake: the body that carries the head.
bool is_player(const eng::GameObject* o) {
  const SnekHead* sh = SnekHead::sh.get();
  return o && sh && o->is_ancestor_of(&sh->game_object());
}
}  // namespace

eng::GameObject* OoB::mover_of(eng::Collider2D& c) {
  eng::GameObject* creature = nullptr;
  for (eng::GameObject* o = c.game_object_ptr(); o; o = o->parent()) {
    if (has_body(*o)) return o;
    if (!creature && o->get_component<Walker>()) creature = o;
  }
  return creature;
}

void OoB::send_back(eng::Collider2D& other) {
  const int i = engine().random_range(0, kReturnPoints);
  eng::GameObject* point = static_cast<size_t>(i) < yo.size() ? yo[i].get() : nullptr;
  eng::GameObject* mover = mover_of(other);
  if (!point || !mover) return;
  // A body moves whole, by the offset that brings the entering collider's object to the
  // point, so the snake's head lands there with its segments behind it.
  const eng::Vec3 from = has_body(*mover) ? other.game_object().position() : mover->position();
  mover->set_position(mover->position() + (point->position() - from));
}

void OoB::on_trigger_enter(eng::Collider2D& other) { send_back(other); }

void OoB::validate(std::vector<std::string>& problems) const {
  if (yo.size() < kReturnPoints)
    problems.push_back("yo: needs " + std::to_string(kReturnPoints) + " return points, found " +
                       std::to_string(yo.size()));
}

void oobsupp::on_trigger_enter(eng::Collider2D& other) {
  // The snake passes: its head and segments by their tags, its other areas (the bite,
  // what uncovers grass) as parts of its body.
  if (is_snake(other) || is_player(OoB::mover_of(other))) return;
  if (OoB* o = outob.get()) o->send_back(other);
}

void CTe::on_trigger_enter(eng::Collider2D& other) {
  if (other.compare_tag("Clus"))
    if (eng::GameObject* s = stuff.get()) s->set_active(true);
}

void CTe::on_trigger_exit(eng::Collider2D& other) {
  if (other.compare_tag("Clus"))
    if (eng::GameObject* s = stuff.get()) s->set_active(false);
}

void Pong::keep_playing(eng::Collider2D& other) {
  if (!is_snake(other)) return;
  eng::AudioSource* s = As.get();
  if (s && !s->isPlaying()) s->Play();
}

void Pong::on_trigger_enter(eng::Collider2D& other) { keep_playing(other); }
void Pong::on_trigger_stay(eng::Collider2D& other) { keep_playing(other); }

void Pong::on_trigger_exit(eng::Collider2D& other) {
  if (!other.compare_tag("Sneek")) return;
  if (eng::AudioSource* s = As.get()) s->Stop();
}

ENG_REGISTER_COMPONENT(OoB);
ENG_REGISTER_COMPONENT(oobsupp);
ENG_REGISTER_COMPONENT(CTe);
ENG_REGISTER_COMPONENT(Pong);

}  // namespace game
