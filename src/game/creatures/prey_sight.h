// The sight area of a prey (mouse, bird or bunny): a seen, unhidden snake head becomes
// the prey's threat, and the head leaving the area is noted for the end of a flight.
#pragma once

#include "game/snake/snek_head.h"
#include "platform/physics2d/physics2d.h"

namespace game {

template <class Prey>
class PreySight : public eng::Component {
 public:
  eng::Ref<SnekHead> sh;
  eng::Ref<Prey> moose;

  template <class V>
  void fields(V& v) {
    v("sh", sh);
    v("moose", moose);
  }

  void start() override { sh = SnekHead::sh; }
  void on_trigger_enter(eng::Collider2D& other) override {
    const bool hidden = sh && sh->hidden;
    if (other.compare_tag("Sneek") && !hidden && moose) moose->FTarget = &other.game_object();
  }
  void on_trigger_exit(eng::Collider2D& other) override {
    const bool hidden = sh && sh->hidden;
    if (other.compare_tag("Sneek") && !hidden && moose) moose->cantsee = true;
  }
};

}  // namespace game
