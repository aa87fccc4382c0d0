// Arrow prompts: one timed test of a capture. A ring shrinks around an arrow; while it is
// green the player taps the on-screen arrow button of that direction, which the prompt
// places over itself. The eight named classes are one template: the direction and the
// grab controller they serve (mice and birds, or bunnies); `RightArrowQTE1` places its
// button over itself instead of over `circp`.
#pragma once

#include <vector>

#include "game/capture/grab.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"

namespace game {

enum class ArrowDir { Up, Down, Left, Right };

// The point of a canvas that lies over a world point: world -> screen with the main
// camera -> the canvas's own space with its camera -> world through the canvas.
eng::Vec3 worldToUISpace(eng::Canvas* parentCanvas, eng::Vec3 worldPos);

// The wait before the response window, by difficulty (6 to 14).
float qte_timerspeed(int speed);

// What every prompt holds, whatever its direction and controller.
class ArrowPrompt : public eng::Component {
 public:
  eng::Ref<eng::GameObject> circle;
  eng::Ref<eng::SpriteRenderer> circleo;
  bool cando = false;
  std::vector<eng::Sprite> arrow;
  eng::Ref<eng::SpriteRenderer> sp;
  eng::Ref<SnekHead> sh;
  bool stop = false;
  float scales = 1.5f;
  float timerspeed = 0;
  int speed = 0;
  bool again = false;
  int Msp = 0;
  eng::Ref<eng::GameObject> circp;

  virtual ArrowDir direction() const = 0;
};

template <class Controller, ArrowDir Dir, bool AnchorOnSelf>
class ArrowQTE : public ArrowPrompt {
 public:
  eng::Ref<Controller> EGT;
  ArrowDir direction() const override { return Dir; }

  template <class V>
  void fields(V& v) {
    v("circle", circle);
    v("circleo", circleo);
    v("cando", cando);
    v("arrow", arrow);
    v("sp", sp);
    v("sh", sh);
    v("stop", stop);
    v("EGT", EGT);
    v("scales", scales);
    v("timerspeed", timerspeed);
    v("speed", speed);
    v("again", again);
    v("Msp", Msp);
    v("circp", circp);
  }

  void validate(std::vector<std::string>& problems) const override;
  void on_enable() override;
  void start() override;
  void update() override;

  eng::Routine QTE();
  eng::Routine Finished();

 private:
  static constexpr bool kBunny = std::is_same_v<Controller, EnemyGrabbedTest1>;
  eng::GameObject* button() const;   // the direction's on-screen button
  eng::GameObject* element() const;  // its screen element on the arrow canvas
  void place_button();
  void show_arrow(int i);
  void ring(bool shown, eng::Color c);
  void release();
  void fail_sound();
};

#define SNEK_ARROW_CLASS(Name, Ctrl, Dir, Self)   \
  class Name : public ArrowQTE<Ctrl, Dir, Self> { \
    ENG_COMPONENT(Name)                           \
  };

SNEK_ARROW_CLASS(UpArrowQTE, EnemyGrabbedTest, ArrowDir::Up, false)
SNEK_ARROW_CLASS(DownArrowQTE, EnemyGrabbedTest, ArrowDir::Down, false)
SNEK_ARROW_CLASS(LeftArrowQTE, EnemyGrabbedTest, ArrowDir::Left, false)
SNEK_ARROW_CLASS(RightArrowQTE, EnemyGrabbedTest, ArrowDir::Right, false)
SNEK_ARROW_CLASS(UpArrowQTE1, EnemyGrabbedTest1, ArrowDir::Up, false)
SNEK_ARROW_CLASS(DownArrowQTE1, EnemyGrabbedTest1, ArrowDir::Down, false)
SNEK_ARROW_CLASS(LeftArrowQTE1, EnemyGrabbedTest1, ArrowDir::Left, false)
SNEK_ARROW_CLASS(RightArrowQTE1, EnemyGrabbedTest1, ArrowDir::Right, true)

#undef SNEK_ARROW_CLASS

}  // namespace game
