// The food runner: the lump of a swallowed meal that travels down the snake's body point
// by point, feeding the hunger meter a little at every step.
#pragma once

#include <vector>

#include "game/snake/snek_head.h"
#include "platform/core/engine.h"

namespace game {

class FoodBoi : public eng::Component {
  ENG_COMPONENT(FoodBoi)
 public:
  static inline eng::Ref<FoodBoi> fb;
  // The steps of a meal: from point 0 to this one.
  static constexpr int kLastPoint = 22;

  eng::Ref<SnekHead> sh;
  std::vector<eng::Ref<eng::GameObject>> points;  // the lump's path, at least 23
  int spig = 0;                                   // the point the lump is heading for
  bool bun = false;                               // carries a bunny
  bool other = false;                             // carries a mouse or a bird
  float moveSpeed = 0;

  template <class V>
  void fields(V& v) {
    v("sh", sh);
    v("points", points);
    v("spig", spig);
    v("bun", bun);
    v("other", other);
    v("moveSpeed", moveSpeed);
  }

  void awake() override;
  void start() override;
  void on_enable() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine Move();

 private:
  // points[spig], or the last point when spig runs past the end; null if there is none.
  eng::GameObject* point() const;
};

}  // namespace game
