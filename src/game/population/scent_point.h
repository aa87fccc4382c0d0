// Scent points: markers in the level shown only while the snake's scent view is on.
// An SPoint scores when the snake touches it while shown; an SPoint1 is only removed.
#pragma once

#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/sprite_renderer.h"

namespace game {

template <class Self>
class ScentPointT : public eng::Component {
 public:
  eng::Ref<eng::GameObject> sp;
  eng::Ref<eng::SpriteRenderer> sps;

  template <class V>
  void fields(V& v) {
    v("sp", sp);
    v("sps", sps);
  }

  void start() override;
  eng::Routine Stuff();

  bool shown() const { return sp && sp->active_self(); }
  void show(bool on);
};

class SPoint : public ScentPointT<SPoint> {
  ENG_COMPONENT(SPoint)
 public:
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
};

class SPoint1 : public ScentPointT<SPoint1> {
  ENG_COMPONENT(SPoint1)
 public:
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
};

}  // namespace game
