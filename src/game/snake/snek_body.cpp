/*
 * Chains the snake's segments behind one another and eases the camera after its target. Both
 * segment components place themselves each frame through SegmentFollow::follow; SnekBody also
 * changes its sprite order with the head's burrow state and passes hits on to the head.
 */
#include "game/snake/snek_body.h"

#include <algorithm>

#include "game/snake/snek_head.h"

namespace game {

void SegmentFollow::follow(eng::GameObject& seg, eng::GameObject* leader, bool first, bool other,
                           float dis, float speed, float dt) {
  if (!leader) return;
  eng::Vec3 lp = leader->position();
  eng::Vec3 offset = seg.position() - lp;
  float s = seg.local_scale().y;
  // The gap comes from the segment's own y scale: at scale 1 the first segment sits 0.9 from its
  // leader and an ordinary one 0.5.
  float d = first ? s - 0.1f : other ? s - dis : s - 0.5f;
  float len = offset.length();
  // Avoids dividing by zero when a segment sits on its leader.
  eng::Vec3 unit = len > 0.00001f ? offset / len : eng::Vec3{};
  seg.set_position(lp + unit * d);
  seg.set_rotation(eng::Quat::rotate_towards(seg.rotation(), leader->rotation(), speed * dt));
}

void SnekBody::start() { sh = SnekHead::sh; }

void SnekBody::update() {
  if (sp && sh) {
    if (sh->inburrow) sp->sortingOrder = 23;
    if (!sh->inburrow && sp->sortingOrder != 1) sp->sortingOrder = 2;
  }
  SegmentFollow::follow(game_object(), goLeader.get(), first, other, dis, speed,
                        engine().delta_time());
}

void SnekBody::on_trigger_enter(eng::Collider2D& o) {
  if (o.game_object().tag() == "BoarB" && sh) sh->take_damage();
}

void SnekBody1::start() { speed = speed - 100 * game_object().position().z; }

void SnekBody1::update() {
  SegmentFollow::follow(game_object(), goLeader.get(), first, other, dis, speed,
                        engine().delta_time());
}

void CameraController::update() {
  eng::GameObject& cam = game_object();
  if (!followTarget) return;
  eng::Vec3 t = followTarget->position();
  targetPos = {t.x, t.y, cam.position().z};
  // Capped at 1 so a long frame ends on the target and not past it.
  float f = std::min(1.f, moveSpeed * engine().delta_time());
  cam.set_position(eng::Vec3::lerp(cam.position(), targetPos, f));
}

ENG_REGISTER_COMPONENT(SnekBody);
ENG_REGISTER_COMPONENT(SnekBody1);
ENG_REGISTER_COMPONENT(CameraController);

}  // namespace game
