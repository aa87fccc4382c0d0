// Eggs: food placed with the map, eaten by touching them with the bite area.
#pragma once

#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace game {

class Egg : public eng::Component {
  ENG_COMPONENT(Egg)
 public:
  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_stay(eng::Collider2D& other) override;
  // Only the bite eats it.
  std::span<const std::string_view> stay_tags() const override;

 private:
  void eat(eng::Collider2D& other, bool with_sound);
  bool eaten_ = false;
};

}  // namespace game
