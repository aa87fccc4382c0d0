#include "platform/ui/rect_transform.h"

#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/element.h"
#include "platform/ui/ui_draw.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectTransform);

namespace {

Vec2 lerp2(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// The point of the parent rectangle that anchoredPosition is measured from.
Vec2 anchor_point(const RectTransform& rt, const Rect& parent) {
  Vec2 f = lerp2(rt.anchorMin, rt.anchorMax, rt.pivot);
  return {parent.x + parent.width * f.x, parent.y + parent.height * f.y};
}

}  // namespace

void RectTransform::awake() { sync(); }

Rect RectTransform::parent_rect() const {
  const GameObject* p = game_object().parent();
  if (!p) return {};
  if (auto* c = p->get_component<Canvas>()) return c->rect();
  if (auto* rt = p->get_component<RectTransform>()) return rt->rect();
  return {};
}

Rect RectTransform::rect() const {
  if (auto* c = game_object().get_component<Canvas>()) return c->rect();
  Rect pr = parent_rect();
  Vec2 size{pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::sync() {
  GameObject& go = game_object();
  // A canvas places itself; its elements hang from it.
  if (auto* c = go.get_component<Canvas>()) {
    c->place();
    return;
  }
  if (GameObject* p = go.parent()) {
    if (auto* c = p->get_component<Canvas>())
      c->place();
    else if (auto* rt = p->get_component<RectTransform>())
      rt->sync();
  }
  Vec2 ref = anchor_point(*this, parent_rect());
  Vec3 lp = go.local_position();
  // Moved from code since the last pass: it stays where it was put, which becomes its
  // anchored position from now on.
  if (written_ && !(lp.xy() == *written_)) anchoredPosition = lp.xy() - ref;
  Vec2 want = ref + anchoredPosition;
  if (!(lp.xy() == want)) go.set_local_position({want, lp.z});
  written_ = want;
}

std::array<Vec2, 4> RectTransform::screen_corners() {
  return element_screen_corners(game_object());
}

Rect RectTransform::screen_rect() {
  auto c = screen_corners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::contains_screen_point(Vec2 screen) {
  return element_contains(game_object(), screen);
}

// ---------------------------------------------------------------- conversions

bool screen_point_to_local_point(const GameObject& obj, Vec2 screen, const Camera* cam,
                                 Vec2& local) {
  Vec3 s = obj.lossy_scale();
  if (!(s.x != 0 && s.y != 0 && std::isfinite(s.x) && std::isfinite(s.y))) return false;
  // An orthographic view looks straight down z, so the point under the screen point is
  // the same on every plane; take the object's own.
  Vec3 p = obj.position();
  Vec3 world = cam ? cam->screen_to_world({screen, 0}) : Vec3{screen, 0};
  world.z = p.z;
  Vec3 l = obj.inverse_transform_point(world);
  if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
  local = l.xy();
  return true;
}

Vec2 local_point_to_screen_point(const GameObject& obj, Vec2 local, const Camera* cam) {
  Vec3 world = obj.transform_point({local, 0});
  return cam ? cam->world_to_screen(world).xy() : world.xy();
}

namespace {
// Brings the canvas and the object's layout up to date, and names the camera to use.
const Camera* place_canvas_of(const GameObject& obj) {
  Canvas* c = Canvas::of(obj);
  if (c) c->place();
  if (auto* rt = obj.get_component<RectTransform>()) rt->sync();
  return c ? c->camera() : nullptr;
}
}  // namespace

bool screen_point_to_local_point(const GameObject& obj, Vec2 screen, Vec2& local) {
  const Camera* cam = place_canvas_of(obj);
  return screen_point_to_local_point(obj, screen, cam, local);
}

Vec2 local_point_to_screen_point(const GameObject& obj, Vec2 local) {
  const Camera* cam = place_canvas_of(obj);
  return local_point_to_screen_point(obj, local, cam);
}

// ---------------------------------------------------------------- elements

Rect element_local_rect(const GameObject& go) {
  if (auto* rt = go.get_component<RectTransform>()) return rt->rect();
  return {-50, -50, 100, 100};
}

std::array<Vec2, 4> element_screen_corners(GameObject& go) {
  const Camera* cam = nullptr;
  if (Canvas* c = Canvas::of(go)) {
    c->place();
    cam = c->camera();
  }
  if (auto* rt = go.get_component<RectTransform>()) rt->sync();
  Rect r = element_local_rect(go);
  return {local_point_to_screen_point(go, {r.x, r.y}, cam),
          local_point_to_screen_point(go, {r.x, r.y_max()}, cam),
          local_point_to_screen_point(go, {r.x_max(), r.y_max()}, cam),
          local_point_to_screen_point(go, {r.x_max(), r.y}, cam)};
}

bool element_contains(GameObject& go, Vec2 screen) {
  const Camera* cam = nullptr;
  if (Canvas* c = Canvas::of(go)) {
    c->place();
    cam = c->camera();
  }
  if (auto* rt = go.get_component<RectTransform>()) rt->sync();
  Vec2 local;
  if (!screen_point_to_local_point(go, screen, cam, local)) return false;
  return element_local_rect(go).contains(local);
}

int64_t element_draw_position(const GameObject& go) {
  Canvas* canvas = Canvas::of(go);
  if (!canvas) return -1;
  // The canvases' own order, then the element's place in a walk of its canvas's tree,
  // the order in which append_ui_draws draws.
  auto order = canvases_in_draw_order(go.engine());
  int64_t rank = -1;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == canvas) rank = static_cast<int64_t>(i);
  if (rank < 0) return -1;
  int64_t index = 0, found = -1;
  auto walk = [&](auto& self, const GameObject& g) -> void {
    if (&g == &go) found = index;
    ++index;
    for (GameObject* ch : g.children())
      if (found < 0 && ch->alive()) self(self, *ch);
  };
  walk(walk, canvas->game_object());
  return (rank << 32) + std::max<int64_t>(found, 0);
}

}  // namespace eng
