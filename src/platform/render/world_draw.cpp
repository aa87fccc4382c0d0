#include "platform/render/world_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/render/registry.h"

namespace eng {

std::vector<SpriteRenderer*> sprites_in_draw_order(Engine& e) {
  std::vector<SpriteRenderer*> out;
  Registry<SpriteRenderer>::of(e).each([&](SpriteRenderer& r) {
    if (r.is_active_and_enabled()) out.push_back(&r);
  });
  std::sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creation_index() < b->creation_index();
  });
  return out;
}

QuadDraw sprite_quad(const SpriteRenderer& r, const Camera& cam) {
  const GameObject& go = r.game_object();
  ScreenInfo s = cam.screen();
  float ppu = cam.pixels_per_unit();
  Vec3 sp = cam.world_to_screen(go.position());
  Vec2 ws = r.world_size();
  // The heading is the angle of the object's x axis in the play plane; tilts out of the
  // plane are not drawn.
  Vec3 right = go.rotation() * Vec3{1, 0, 0};
  float ccw = std::atan2(right.y, right.x) * kRad2Deg;

  QuadDraw q;
  q.sprite = r.sprite.name;
  q.center = {sp.x, static_cast<float>(s.height) - sp.y};
  q.size = {std::fabs(ws.x) * ppu, std::fabs(ws.y) * ppu};
  q.angle = ccw == 0.f ? 0.f : -ccw;
  q.color = r.color;
  q.flip_x = r.flipX != (ws.x < 0);
  q.flip_y = r.flipY != (ws.y < 0);
  return q;
}

void append_world_draws(Engine& e, const Camera& cam, DrawList& out) {
  ScreenInfo s = cam.screen();
  for (SpriteRenderer* r : sprites_in_draw_order(e)) {
    if (!(r->color.a > 0)) continue;
    QuadDraw q = sprite_quad(*r, cam);
    // Whatever the turn, the quad lies within its half-diagonal of its centre.
    float reach = 0.5f * std::sqrt(q.size.x * q.size.x + q.size.y * q.size.y);
    if (!(q.center.x + reach >= 0 && q.center.x - reach <= s.width && q.center.y + reach >= 0 &&
          q.center.y - reach <= s.height))
      continue;
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.quad = std::move(q);
    item.source = r;
    out.items.push_back(std::move(item));
  }
}

}  // namespace eng
