/*
 * Turns the sprite renderers of an engine into quads in window pixels. append_world_draws()
 * filters the registry first, sorts what is left and only then builds quads, so hidden sprites
 * cost neither a sort step nor a rotation. Both it and sprite_quad() go through quad_in(), so a
 * sprite gets the same placement from either.
 */
#include "platform/render/world_draw.h"

#include "platform/backend/display.h"

#include <algorithm>
#include <cmath>

#include "platform/render/registry.h"

namespace eng {

std::vector<SpriteRenderer*> sprites_in_draw_order(Engine& e) {
  std::vector<SpriteRenderer*> out;
  Registry<SpriteRenderer>::of(e).each([&](SpriteRenderer& r) {
    if (r.is_active_and_enabled()) out.push_back(&r);
  });
  // Creation numbers differ between renderers, so the order is total and an unstable sort gives
  // the same result every frame.
  std::sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creation_index() < b->creation_index();
  });
  return out;
}

namespace {

// What one frame needs of a camera, looked up once rather than per sprite.
struct View {
  ScreenInfo screen;
  float ppu;
  Vec3 center;
  explicit View(const Camera& cam)
      : screen(cam.screen()), ppu(cam.pixels_per_unit()), center(cam.game_object().position()) {}
};

QuadDraw quad_in(const SpriteRenderer& r, const View& v, Vec3 pos, Vec2 ws) {
  const GameObject& go = r.game_object();
  // The heading is the angle of the object's x axis in the play plane; tilts out of the
  // plane are not drawn.
  Vec3 right = go.rotation() * Vec3{1, 0, 0};
  float ccw = std::atan2(right.y, right.x) * kRad2Deg;
  QuadDraw q;
  q.sprite = r.sprite.name;
  // Window y grows downwards, hence the subtraction. At 72 pixels per unit on a 1280 x 720 screen,
  // a sprite one unit right of and one above the camera lands at (712, 288).
  q.center = {(pos.x - v.center.x) * v.ppu + v.screen.width * 0.5f,
              v.screen.height * 0.5f - (pos.y - v.center.y) * v.ppu};
  q.size = {std::fabs(ws.x) * v.ppu, std::fabs(ws.y) * v.ppu};
  // The angle changes sign along with y; the test keeps an unturned sprite at 0 rather than -0.
  q.angle = ccw == 0.f ? 0.f : -ccw;
  q.color = r.color;
  // A negative scale mirrors too, so together with flipX the two cancel out. The size above is
  // therefore taken without its sign.
  q.flip_x = r.flipX != (ws.x < 0);
  q.flip_y = r.flipY != (ws.y < 0);
  return q;
}

}  // namespace

QuadDraw sprite_quad(const SpriteRenderer& r, const Camera& cam) {
  return quad_in(r, View(cam), r.game_object().position(), r.world_size());
}

// Items already in the list stay in front; only the new ones are sorted among themselves.
void append_world_draws(Engine& e, const Camera& cam, DrawList& out) {
  const View v(cam);
  const Vec2 half{v.screen.width * 0.5f / v.ppu, v.screen.height * 0.5f / v.ppu};
  struct Seen {
    SpriteRenderer* r;
    Vec3 pos;
    Vec2 size;
  };
  std::vector<Seen> seen;
  const int quality = Display::of(e).quality_level();
  Registry<SpriteRenderer>::of(e).each([&](SpriteRenderer& r) {
    // The negated alpha test drops a NaN alpha as well.
    if (!r.is_active_and_enabled() || !(r.color.a > 0) || r.minQuality > quality) return;
    Vec3 pos = r.game_object().position();
    Vec2 ws = r.world_size();
    // Whatever the turn, the sprite lies within its half-diagonal of its centre.
    float reach = 0.5f * std::sqrt(ws.x * ws.x + ws.y * ws.y);
    // A 1 x 1 sprite has a reach of about 0.71, so it is kept until its centre is that far past
    // the view's edge on either axis. The negated form also drops positions that are NaN.
    if (!(std::fabs(pos.x - v.center.x) <= half.x + reach &&
          std::fabs(pos.y - v.center.y) <= half.y + reach))
      return;
    seen.push_back({&r, pos, ws});
  });
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
    if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
    return a.r->creation_index() < b.r->creation_index();
  });
  out.items.reserve(out.items.size() + seen.size());
  for (const Seen& s : seen) {
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.quad = quad_in(*s.r, v, s.pos, s.size);
    item.source = s.r;
    out.items.push_back(std::move(item));
  }
}

}  // namespace eng
