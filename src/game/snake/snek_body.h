// Body segments that follow their leader, and the camera that follows the snake.
#pragma once

#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/sprite_renderer.h"

namespace game {

class SnekHead;

// Keeps a segment at its spacing behind its leader and turns it towards the leader's
// rotation at a limited rate, so the body bends smoothly.
struct SegmentFollow {
  static void follow(eng::GameObject& seg, eng::GameObject* leader, bool first, bool other,
                     float dis, float speed, float dt);
};

class SnekBody : public eng::Component {
  ENG_COMPONENT(SnekBody)
 public:
  eng::Ref<eng::GameObject> goLeader;
  bool first = false;
  bool other = false;
  float dis = 0;
  eng::Ref<SnekHead> sh;
  eng::Ref<eng::SpriteRenderer> sp;

  template <class V>
  void fields(V& v) {
    v("goLeader", goLeader);
    v("first", first);
    v("other", other);
    v("dis", dis);
    v("sh", sh);
    v("speed", speed);
    v("sp", sp);
  }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;

 private:
  float speed = 85;
};

// A segment of the mate snake: it only follows.
class SnekBody1 : public eng::Component {
  ENG_COMPONENT(SnekBody1)
 public:
  eng::Ref<eng::GameObject> goLeader;
  bool first = false;
  bool other = false;
  float dis = 0;

  template <class V>
  void fields(V& v) {
    v("goLeader", goLeader);
    v("first", first);
    v("other", other);
    v("dis", dis);
    v("speed", speed);
  }

  void start() override;
  void update() override;

 private:
  float speed = 85;
};

class CameraController : public eng::Component {
  ENG_COMPONENT(CameraController)
 public:
  eng::Ref<eng::GameObject> followTarget;
  float moveSpeed = 0;

  template <class V>
  void fields(V& v) {
    v("followTarget", followTarget);
    v("targetPos", targetPos);
    v("moveSpeed", moveSpeed);
  }

  void update() override;

 private:
  eng::Vec3 targetPos;
};

}  // namespace game
