/*
 * Picks the camera that draws the world and converts between world units and screen pixels.
 * Cameras join a per-engine registry at awake, and main() searches that list. The conversions
 * share the scale from pixels_per_unit() and read the screen size and object position afresh on
 * each call, so nothing here has to be refreshed after a resize or a move.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/backend/display.h"
#include "platform/render/registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Camera);

namespace {
// Keeps the conversions finite when a run sets a size of 0 (loads reject it).
constexpr float kMinOrthoSize = 1e-4f;
}  // namespace

// "The first camera" is the first to have been awoken, which follows the scene file.
void Camera::awake() { Registry<Camera>::of(engine()).add(this); }

void Camera::validate(std::vector<std::string>& problems) const {
  // Negated so that a NaN is reported too.
  if (!(orthographicSize > 0))
    problems.push_back("Camera.orthographicSize must be above 0 (it is half the view's height)");
}

Camera* Camera::main(Engine& e) {
  Camera* tagged = nullptr;
  Camera* first = nullptr;
  Registry<Camera>::of(e).each([&](Camera& c) {
    if (!c.is_active_and_enabled()) return;
    if (!first) first = &c;
    // A tagged camera wins even over an untagged one that awoke earlier; among several tagged ones
    // the first awoken is kept.
    if (!tagged && c.game_object().compare_tag("MainCamera")) tagged = &c;
  });
  return tagged ? tagged : first;
}

ScreenInfo Camera::screen() const { return Display::of(engine()).screen(); }

float Camera::aspect() const {
  ScreenInfo s = screen();
  return static_cast<float>(s.width) / static_cast<float>(s.height);
}

float Camera::pixels_per_unit() const {
  // NaN and infinity take the minimum as well. A size of 5 on a screen 720 pixels high gives 720 /
  // 10 = 72.
  float half = std::isfinite(orthographicSize) && orthographicSize > kMinOrthoSize
                   ? orthographicSize
                   : kMinOrthoSize;
  return static_cast<float>(screen().height) / (2.f * half);
}

Vec2 Camera::view_center() const { return game_object().position().xy(); }

Vec2 Camera::view_size() const {
  ScreenInfo s = screen();
  float ppu = pixels_per_unit();
  return {s.width / ppu, s.height / ppu};
}

Vec3 Camera::world_to_screen(Vec3 world) const {
  ScreenInfo s = screen();
  Vec3 c = game_object().position();
  float ppu = pixels_per_unit();
  return {(world.x - c.x) * ppu + s.width * 0.5f, (world.y - c.y) * ppu + s.height * 0.5f,
          world.z - c.z};
}

Vec3 Camera::screen_to_world(Vec3 sp) const {
  ScreenInfo s = screen();
  Vec3 c = game_object().position();
  float ppu = pixels_per_unit();
  // Inverse of world_to_screen: the half screen comes off before the scale is divided out.
  return {(sp.x - s.width * 0.5f) / ppu + c.x, (sp.y - s.height * 0.5f) / ppu + c.y, sp.z + c.z};
}

}  // namespace eng
