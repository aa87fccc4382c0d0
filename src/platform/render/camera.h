// An orthographic camera looking down the z axis at the play plane. Its view is centred
// on its object's world position, so a camera follows whatever moves its object; its
// rotation and scale are not used.
//
// Screen points are pixels with the origin at the bottom-left corner of the screen and
// y up; the screen size is the one the front end reports (Display::screen()).
#pragma once

#include "platform/backend/backend.h"
#include "platform/core/engine.h"

namespace eng {

class Camera : public Component {
  ENG_COMPONENT(Camera)
 public:
  float orthographicSize = 5;  // half the view's height in world units
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  template <class V>
  void fields(V& v) {
    v("orthographicSize", orthographicSize);
    v("backgroundColor", backgroundColor);
  }

  void awake() override;
  void validate(std::vector<std::string>& problems) const override;

  // The camera drawing the world: the first active, enabled camera whose object is tagged
  // "MainCamera", else the first active, enabled camera; nullptr when there is none.
  static Camera* main(Engine& e);
  static Camera* main() { return main(Engine::current()); }

  ScreenInfo screen() const;
  int pixel_width() const { return screen().width; }
  int pixel_height() const { return screen().height; }
  float aspect() const;  // width / height of the screen
  // Screen pixels per world unit.
  float pixels_per_unit() const;
  // The view in world units: centre and full width/height.
  Vec2 view_center() const;
  Vec2 view_size() const;

  // z of the result is the point's z minus the camera's z.
  Vec3 world_to_screen(Vec3 world) const;
  // z of the input is added to the camera's z.
  Vec3 screen_to_world(Vec3 screen) const;
};

}  // namespace eng
