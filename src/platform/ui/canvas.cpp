/*
 * Turns the screen size and an optional scaler into a scale factor, then uses that factor to size
 * the canvas rectangle and to place the canvas's object. Nothing is cached: the display and camera
 * are read again on each call, so a resize shows at the next one. The local conversions run
 * place() first because they go through the object's transform, while the world conversions need
 * only the camera and planeDistance.
 */
#include "platform/ui/canvas.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/backend/display.h"
#include "platform/render/registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(CanvasScaler);

void FieldTraits<CanvasRenderMode>::to_json(const CanvasRenderMode& v, Json& out, DumpContext&) {
  out = v == CanvasRenderMode::ScreenSpaceCamera ? "ScreenSpaceCamera" : "ScreenSpaceOverlay";
}

bool FieldTraits<CanvasRenderMode>::from_json(CanvasRenderMode& v, const Json& in, LoadContext&,
                                              std::string& err) {
  if (in == "ScreenSpaceOverlay") {
    v = CanvasRenderMode::ScreenSpaceOverlay;
  } else if (in == "ScreenSpaceCamera") {
    v = CanvasRenderMode::ScreenSpaceCamera;
  } else {
    err = "expected \"ScreenSpaceOverlay\" or \"ScreenSpaceCamera\"";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- CanvasScaler

void CanvasScaler::validate(std::vector<std::string>& problems) const {
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0))
    problems.push_back("CanvasScaler.referenceResolution must be above 0 in both directions");
}

float CanvasScaler::scale_factor(ScreenInfo screen) const {
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) return 1;
  float m = matchWidthOrHeight >= 0 ? std::min(matchWidthOrHeight, 1.f) : 0.f;  // NaN -> 0
  // On a 2560 x 720 screen with a 1280 x 720 reference, lw is 1 and lh is 0: m = 0 gives a factor
  // of 2, m = 1 gives 1 and m = 0.5 gives about 1.41.
  float lw = std::log2(screen.width / referenceResolution.x);
  float lh = std::log2(screen.height / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas() : seq_(next_creation_index()) {}

void Canvas::awake() { Registry<Canvas>::of(engine()).add(this); }

Canvas* Canvas::of(const GameObject& go) {
  for (const GameObject* g = &go; g; g = g->parent())
    if (auto* c = g->get_component<Canvas>()) return c;
  return nullptr;
}

Camera* Canvas::camera() const {
  if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
  Camera* c = worldCamera.get();
  return c && c->alive() ? c : nullptr;
}

float Canvas::scale_factor() const {
  auto* s = game_object().get_component<CanvasScaler>();
  float k = s ? s->scale_factor(Display::of(engine()).screen()) : 1.f;
  // A screen side of 0 has a logarithm of minus infinity, which can arrive here as 0 or NaN; using
  // 1 instead keeps the divisions in rect() finite.
  return std::isfinite(k) && k > 0 ? k : 1.f;
}

Rect Canvas::rect() const {
  ScreenInfo s = Display::of(engine()).screen();
  float k = scale_factor();
  float w = s.width / k, h = s.height / k;
  return {-w * 0.5f, -h * 0.5f, w, h};
}

void Canvas::place() {
  GameObject& go = game_object();
  ScreenInfo s = Display::of(engine()).screen();
  float k = scale_factor();
  Vec3 pos;
  float scale;
  if (Camera* cam = camera()) {
    Vec3 c = cam->game_object().position();
    pos = {c.x, c.y, c.z + planeDistance};
    // With k = 2 and 100 pixels per world unit the scale is 0.02, so one canvas unit covers 2
    // pixels.
    scale = k / cam->pixels_per_unit();
  } else {
    pos = {s.width * 0.5f, s.height * 0.5f, 0};
    scale = k;
  }
  if (!(go.position() == pos)) go.set_position(pos);
  if (!(go.rotation() == Quat{})) go.set_rotation(Quat{});
  Vec3 want{scale, scale, scale};
  if (GameObject* p = go.parent()) {
    Vec3 ps = p->lossy_scale();
    // Dividing by the parent's world scale cancels it: a wanted 2 under a parent scaled by 4
    // becomes 0.5. A parent axis scaled to 0 cannot be cancelled and gives 0.
    auto div = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    want = {div(scale, ps.x), div(scale, ps.y), div(scale, ps.z)};
  }
  if (!(go.local_scale() == want)) go.set_local_scale(want);
}

Vec2 Canvas::world_to_screen(Vec3 world) {
  if (Camera* cam = camera()) return cam->world_to_screen(world).xy();
  return world.xy();
}

Vec3 Canvas::screen_to_world(Vec2 screen) {
  if (Camera* cam = camera()) return cam->screen_to_world({screen, planeDistance});
  return {screen, 0};
}

Vec2 Canvas::local_to_screen(Vec2 local) {
  place();
  return world_to_screen(game_object().transform_point({local, 0}));
}

Vec2 Canvas::screen_to_local(Vec2 screen) {
  place();
  return game_object().inverse_transform_point(screen_to_world(screen)).xy();
}

}  // namespace eng
