// Bounds and zones: out-of-bounds areas that put whatever crosses them back at one of
// eight return points, the areas only creatures are sent back from, and two small zones
// (a scene object shown while something tagged "Clus" is inside, a zone sound while the
// snake is).
#pragma once

#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace game {

class OoB : public eng::Component {
  ENG_COMPONENT(OoB)
 public:
  static constexpr int kReturnPoints = 8;
  std::vector<eng::Ref<eng::GameObject>> yo;  // return points, at least 8

  template <class V>
  void fields(V& v) {
    v("yo", yo);
  }

  void on_trigger_enter(eng::Collider2D& other) override;
  void validate(std::vector<std::string>& problems) const override;

  // Puts what carries `other` at a random return point.
  void send_back(eng::Collider2D& other);
  // What a return moves for that collider: the whole body (the snake, a mate) when the
  // collider is part of one, else the creature it belongs to, else nothing: areas that
  // never walk (the view area, grass, markers) stay where they are.
  static eng::GameObject* mover_of(eng::Collider2D& c);
};

class oobsupp : public eng::Component {
  ENG_COMPONENT(oobsupp)
 public:
  eng::Ref<OoB> outob;

  template <class V>
  void fields(V& v) {
    v("outob", outob);
  }

  void on_trigger_enter(eng::Collider2D& other) override;
};

class CTe : public eng::Component {
  ENG_COMPONENT(CTe)
 public:
  eng::Ref<eng::GameObject> stuff;

  template <class V>
  void fields(V& v) {
    v("stuff", stuff);
  }

  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
};

class Pong : public eng::Component {
  ENG_COMPONENT(Pong)
 public:
  eng::Ref<eng::AudioSource> As;

  template <class V>
  void fields(V& v) {
    v("As", As);
  }

  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_stay(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;

 private:
  void keep_playing(eng::Collider2D& other);
};

}  // namespace game
