#include "game/hazards/eagle.h"

#include <cmath>

#include "game/authored.h"

namespace game {

using eng::Routine;
using eng::seconds;

namespace {
// Turns g so that its up axis points along the x-y vector to `to`; standing on it keeps
// the facing it had.
void face_towards(eng::GameObject& g, eng::Vec3 to) {
  const eng::Vec3 d = to - g.position();
  if (d.x == 0.f && d.y == 0.f) return;
  g.set_rotation(eng::Quat::z_rotation(std::atan2(-d.x, d.y) * eng::kRad2Deg));
}
// A step towards `to` of at most speed x frame time, landing on it exactly once within
// one step.
void fly_towards(eng::GameObject& g, eng::Vec3 to, float speed) {
  const eng::Vec3 from = g.position();
  const eng::Vec3 p = eng::Vec3::move_towards(from, to, speed * g.engine().delta_time());
  if (!(p == from)) g.set_position(p);
}
}  // namespace

// ---- EagleT

void EagleT::start() { ECooldown = static_cast<float>(engine().random_range(350, 700)); }

void EagleT::update() { EagleTi(); }

void EagleT::EagleTi() {
  ETimer += engine().delta_time();
  if (ETimer < ECooldown) return;
  if (eagles) eagles->set_active(true);
  ETimer = 0;
  ECooldown = static_cast<float>(engine().random_range(700, 1000));
}

// ---- Eagle

void Eagle::validate(std::vector<std::string>& problems) const {
  if (points.size() < 2)
    problems.push_back("points has " + std::to_string(points.size()) +
                       " waypoints; the eagle flies between 2");
}

void Eagle::on_enable() {
  start_routine("Changer", Changer());
  start_routine("Thing", Thing());
  start_routine("Flap", Flap());
  if (eagleshadowpoint) game_object().set_position(eagleshadowpoint->position());
}

void Eagle::update() {
  const eng::GameObject* wp = current >= 0 && current < static_cast<int>(points.size())
                                  ? points[static_cast<size_t>(current)].get()
                                  : nullptr;
  eng::GameObject& g = game_object();
  if (wp) {
    fly_towards(g, wp->position(), moveSpeed);
    face_towards(g, wp->position());
  }
  const eng::Vec3 p = g.position();
  if (p.z != 0.f) g.set_position({p.x, p.y, 0.f});
}

Routine Eagle::Changer() {
  for (;;) {
    current = 1;
    play(EAs);
    co_await seconds(10);
    current = 0;
    co_await seconds(10);
  }
}

Routine Eagle::Flap() {
  for (;;) {
    co_await seconds(0.25);
    play(EWs);
    co_await seconds(1.5);
  }
}

Routine Eagle::Thing() {
  co_await seconds(30);
  // A snake that is already gone (taken, or its head destroyed) is not hunted.
  if (SnekHead::sh && !SnekHead::sh->hidden && EagleR) {
    // The dive sets off from where the eagle circled, so it always starts near the snake.
    EagleR->set_position(game_object().position());
    EagleR->set_active(true);
  }
  game_object().set_active(false);
}

// ---- ER

void ER::update() {
  eng::GameObject* t = Target.get();
  if (!t) return;
  eng::GameObject& g = game_object();
  face_towards(g, t->position());
  fly_towards(g, t->position(), moveSpeed);
  const eng::Vec3 p = g.position(), q = t->position();
  if (p.x == q.x && p.y == q.y) strike();
}

void ER::strike() {
  if (snek) snek->taken();
  if (WholeSnek) engine().destroy(WholeSnek.get());
  Target = OffCamera;
  if (spawn == 0) {
    start_routine("Yo", Yo());
    spawn = 1;
  }
}

Routine ER::Yo() {
  co_await seconds(2);
  engine().load_scene(LeveltoLoad);
}

ENG_REGISTER_COMPONENT(EagleT);
ENG_REGISTER_COMPONENT(Eagle);
ENG_REGISTER_COMPONENT(ER);

}  // namespace game
