// Grass overlays and scent marks.
#pragma once

#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/sprite_renderer.h"

namespace game {

// A grass patch that shows its overlay while a collider tagged "Unc" is inside it.
class GrassC : public eng::Component {
  ENG_COMPONENT(GrassC)
 public:
  eng::Ref<eng::GameObject> grassc;

  template <class V>
  void fields(V& v) {
    v("grassc", grassc);
  }

  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_stay(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
  // Only what uncovers the grass ("Unc") moves it.
  std::span<const std::string_view> stay_tags() const override;
};

// A scent mark: it shrinks in ten steps over fifty seconds and shows only in the scent
// view.
class Sniff final : public eng::Component {
  ENG_COMPONENT(Sniff)
 public:
  eng::Ref<eng::SpriteRenderer> sp;
  float transcale = 1;
  bool test = false;  // a permanent mark

  template <class V>
  void fields(V& v) {
    v("sp", sp);
    v("transcale", transcale);
    v("test", test);
  }

  void start() override;
  // A mark taken from its pool again after it faded starts a fresh fade; without one it
  // would stay taken and unseen for good, and the pool would grow without end.
  void on_enable() override;
  void update() override;
  eng::Routine Speeg();

 private:
  void write_scale();

  // The scale its object holds for it (GameObject::hold_local_scale): while it is held
  // (the engine clears held_ at the next release of any held scale) and the size is the
  // one last written, writing again would change nothing, and the frame tick reads
  // neither the object nor the engine. Only the first mark on an object holds; a second
  // writes every frame as before. What the tick reads lies in 12 bytes after `sp`, on one
  // cache line of the marks' blocks of 80 bytes.
  bool first_ = false;
  bool held_ = false;
  float held_at_ = 0;
};

}  // namespace game
