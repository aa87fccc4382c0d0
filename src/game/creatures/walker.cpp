#include "game/creatures/walker.h"

#include <cmath>
#include <cstdint>

#include "game/audio/audio_manager.h"
#include "game/snake/snek_head.h"
#include "platform/memory/bits.h"

namespace game {

int creature_range(int a, int b) {
  eng::Engine& e = eng::Engine::current();
  if (b >= a) return e.random_range(a, b);
  return a - e.random_range(0, a - b);
}

float creature_dt() { return eng::Engine::current().delta_time(); }

bool snake_in_burrow() {
  SnekHead* sh = SnekHead::sh.get();
  return sh && sh->inburrow;
}

// LP's world position as its own refresh would work it out, from its parent's world
// values by the same sums, so to the bit, but without refreshing LP itself: its world
// rotation and scale are read by nobody in a frame, and the creature's next step or turn
// would make it dirty again anyway.
eng::Vec3 Walker::heading_point() const {
  const eng::GameObject& lp = *LP.get();
  const eng::GameObject* parent = lp.parent();
  return parent ? parent->transform_point(lp.local_position()) : lp.position();
}

void Walker::face() {
  if (LP) look_along(heading_point() - game_object().position());
}

void Walker::NMove() {
  if (LP) step_towards(heading_point(), moveSpeed * engine().delta_time());
}

void Walker::turn_pivot_now(eng::GameObject& cp) {
  const eng::Quat q = cp.rotation();
  // For a pivot turned only about z this is a pure turn to Lrot, the same quaternion at a
  // third of the cost.
  const eng::Quat to =
      q.x == 0.f && q.y == 0.f ? eng::Quat::z_rotation(Lrot) : eng::Quat::euler(q.x, q.y, Lrot);
  if (!(to == q)) cp.set_rotation(to);
  pivot_set_ = cp.rotation();
  pivot_lrot_ = Lrot;
}

void Walker::random_heading(int& which, bool keep_heading) {
  which = creature_range(0, 2);
  if (keep_heading) return;
  if (which == 0) Lrot = static_cast<float>(creature_range(0, 360));
  if (which == 1) Lrot = static_cast<float>(creature_range(0, -360));
}

void Walker::work_out_look(eng::Vec3 d) {
  look_x_ = d.x;
  look_y_ = d.y;
  look_to_ = eng::Quat::z_rotation(std::atan2(-d.x, d.y) * eng::kRad2Deg);
}

void Walker::look_along(eng::Vec3 d) {
  if (d.x == 0.f && d.y == 0.f) return;
  // The turn is a function of d alone, so the same bits give the same turn; compared as
  // bits, since -0 and 0 (equal as floats) turn to quaternions whose zeros differ in sign.
  if (eng::same_bits<uint32_t>(d.x) != eng::same_bits<uint32_t>(look_x_) ||
      eng::same_bits<uint32_t>(d.y) != eng::same_bits<uint32_t>(look_y_))
    work_out_look(d);
  eng::GameObject& g = game_object();
  if (!(g.rotation() == look_to_)) g.set_rotation(look_to_);
}

void Walker::step_towards(eng::Vec3 target, float delta) {
  eng::GameObject& g = game_object();
  eng::Vec3 from = g.position();
  eng::Vec3 to = eng::Vec3::move_towards(from, target, delta);
  // Standing still is not a move: colliders are only looked at again when they move.
  if (!(to == from)) g.set_position(to);
}

void Walker::flatten() {
  eng::GameObject& g = game_object();
  eng::Vec3 p = g.position();
  if (p.z != 0.f) g.set_position({p.x, p.y, 0.f});
}

void Walker::drop_mark(eng::GameObject* mark) const {
  mark->set_position(game_object().position());
  mark->set_rotation(game_object().rotation());
  mark->set_active(true);
}

bool Walker::take_voice(Voice kind) {
  AudioManager* am = AudioManager::am.get();
  return am && am->take_voice(kind, *this);
}

void Walker::give_back_voice(Voice kind) {
  if (AudioManager* am = AudioManager::am.get()) am->release_voice(kind, *this);
}

void Walker::play_on_slot(Voice kind, int clip, float volume) {
  if (AudioManager* am = AudioManager::am.get()) am->play_voice(kind, WhichAp, clip, volume);
}

}  // namespace game
