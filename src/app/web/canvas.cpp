/*
 * Flattens a draw list into fixed-size float records and one joined string, keeping the list's
 * order. Each draw empties these buffers first, while the sprite table outlives the frame, so an
 * index stays valid once the page has its name.
 */
#include "app/web/canvas.h"

#include <cmath>

#include "app/web/bridge.h"

namespace app::web {

int Canvas::sprite_index(const std::string& name) {
  // The size is taken before the insertion, so new names get 0, 1, 2 in order of first use.
  auto [it, fresh] = sprites_.try_emplace(name, static_cast<int>(sprites_.size()));
  if (fresh) snek_js_sprite(it->second, name.c_str());
  return it->second;
}

void Canvas::quad(const eng::QuadDraw& q) {
  // A quad the canvas could not place (a broken transform upstream) is left out rather
  // than poisoning the canvas state with NaN.
  for (float v : {q.center.x, q.center.y, q.size.x, q.size.y, q.angle})
    if (!std::isfinite(v)) return;
  // Negative sizes are dropped here too, so mirroring has to come from the flip flags.
  if (q.color.a <= 0 || q.size.x < 0.5f || q.size.y < 0.5f) return;
  const float flips = (q.flip_x ? 1.f : 0.f) + (q.flip_y ? 2.f : 0.f);
  const float sprite = q.sprite.empty() ? -1.f : static_cast<float>(sprite_index(q.sprite));
  items_.insert(items_.end(), {0.f, sprite, q.center.x, q.center.y, q.size.x, q.size.y, q.angle,
                               q.color.r, q.color.g, q.color.b, q.color.a, flips, q.src.x, q.src.y,
                               q.src.width, q.src.height});
}

void Canvas::text(const eng::TextDraw& t) {
  if (t.text.empty() || t.color.a <= 0) return;
  // Skipped before the first text, so piece n of the split string belongs to index n.
  if (text_count_ > 0) texts_ += '\x1f';
  // The separator cannot appear inside a text.
  for (char c : t.text) texts_ += c == '\x1f' ? ' ' : c;
  items_.insert(items_.end(), {1.f, static_cast<float>(text_count_++), t.rect.x, t.rect.y,
                               t.rect.width, t.rect.height, t.font_size, t.color.r, t.color.g,
                               t.color.b, t.color.a, static_cast<float>(t.align), 0, 0, 0, 0});
}

void Canvas::draw(const eng::DrawList& list) {
  items_.clear();
  texts_.clear();
  text_count_ = 0;
  for (const eng::DrawItem& item : list.items) {
    if (item.kind == eng::DrawItem::Kind::Quad)
      quad(item.quad);
    else
      text(item.text);
  }
  // Both kinds append 16 floats, text padded with four zeros: two quads and a text give 48 / 16 =
  // 3 items.
  snek_js_draw(items_.data(), static_cast<int>(items_.size() / kItemFloats), texts_.data(),
               static_cast<int>(texts_.size()), list.screen.width, list.screen.height,
               list.clear.r, list.clear.g, list.clear.b, quality_);
}

}  // namespace app::web
