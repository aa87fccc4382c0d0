// Grass overlays and scent marks.
#pragma once

#include <memory>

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

 private:
  // What the frame tick reads to find it has nothing to do: the mark's size and the scale
  // its object holds for it (GameObject::hold_local_scale). While that is held (the engine
  // clears `held` at the next release of any held scale) and the size is the one last
  // written, writing again would change nothing. Kept apart from the mark (see
  // eng::TickRecord), four to a cache line, so that a frame in which nothing has changed
  // reads neither the mark nor its object. Only the first mark on an object holds; a
  // second writes every frame as before.
  struct Tick : eng::TickRecord {
    float size = 1;
    float held_at = 0;
    bool held = false;
  };
  std::unique_ptr<Tick> tick_ = std::make_unique<Tick>();

 public:
  eng::Ref<eng::SpriteRenderer> sp;
  float& transcale = tick_->size;  // the authored field, in the tick record
  bool test = false;               // a permanent mark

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

  const void* tick_record() const override { return tick_.get(); }
  // False while the size is the one its object holds and the scent view is not being
  // switched: update would then do nothing.
  static bool tick_has_work(const Tick& t);

 private:
  void write_scale();

  bool first_ = false;
};

}  // namespace game
