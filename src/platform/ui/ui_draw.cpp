/*
 * Turns the live canvases into draw items. Both public passes start from the same sorted canvas
 * list and lay a canvas out by placing it and then syncing its rect transforms, parents before
 * children. The draw pass then walks the elements again, reads their screen corners, which are
 * right only after that layout, and appends a quad per visible image and an item per visible text.
 * Corners have y growing upwards and draw items have it growing downwards, so positions are
 * flipped against the screen height on the way out.
 */
#include "platform/ui/ui_draw.h"

#include "platform/ui/display_state.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/display.h"
#include "platform/render/registry.h"
#include "platform/ui/element.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace eng {

std::vector<Canvas*> canvases_in_draw_order(Engine& e) {
  std::vector<Canvas*> out;
  Registry<Canvas>::of(e).each([&](Canvas& c) {
    if (!c.is_active_and_enabled()) return;
    // A canvas below another is drawn as part of it.
    for (GameObject* p = c.game_object().parent(); p; p = p->parent())
      if (p->get_component<Canvas>()) return;
    out.push_back(&c);
  });
  // Later entries are drawn over earlier ones. A camera canvas with sortingOrder 50 still comes
  // before an overlay with 0. std::sort does not keep equal elements in order, so creation_index
  // settles ties.
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    bool oa = a->camera() == nullptr, ob = b->camera() == nullptr;
    if (oa != ob) return ob;  // overlays above camera canvases
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creation_index() < b->creation_index();
  });
  return out;
}

namespace {

template <class F>
void walk_active(GameObject& g, F&& f) {
  if (!g.alive() || !g.active_in_hierarchy()) return;
  f(g);
  // A child list may change under a callback only through the layout, which does not
  // add or remove objects; index anyway.
  for (size_t i = 0; i < g.children().size(); ++i) walk_active(*g.children()[i], f);
}

// As walk_active, leaving out touch-only controls while they are hidden.
template <class F>
void walk_drawn(GameObject& g, bool touch_shown, F&& f) {
  if (!g.alive() || !g.active_in_hierarchy()) return;
  // Returning before the children are visited hides the control's whole subtree with it.
  if (!touch_shown && g.get_component<TouchControl>()) return;
  f(g);
  for (size_t i = 0; i < g.children().size(); ++i) walk_drawn(*g.children()[i], touch_shown, f);
}

void layout_canvas(Canvas& c) {
  c.place();
  walk_active(c.game_object(), [](GameObject& g) {
    if (auto* rt = g.get_component<RectTransform>()) rt->sync();
  });
}

Vec2 window(Vec2 screen, const ScreenInfo& s) { return {screen.x, s.height - screen.y}; }

void append_image(const Image& img, const std::array<Vec2, 4>& c, const ScreenInfo& s,
                  DrawList& out) {
  float fill = img.fill_amount();
  // Written as a negated test so that a NaN fill or alpha is skipped too.
  if (!(fill > 0) || !(img.color.a > 0)) return;
  Vec2 across = c[3] - c[0];  // lower-left to lower-right
  Vec2 up = c[1] - c[0];
  float w = across.length(), h = up.length();
  if (!(w > 0 && h > 0)) return;
  // The filled part starts at the left edge: a bar from x 10 to 110 with fill 0.5 gets centre 35
  // and width 50, so it covers 10 to 60.
  Vec2 center = c[0] + across * (fill * 0.5f) + up * 0.5f;
  DrawItem item;
  item.kind = DrawItem::Kind::Quad;
  QuadDraw& q = item.quad;
  q.sprite = img.sprite.name;
  q.center = window(center, s);
  q.size = {w * fill, h};
  float ccw = std::atan2(across.y, across.x) * kRad2Deg;
  // Flipping y turns counterclockwise into clockwise, hence the minus sign; the zero case avoids
  // an angle of -0.
  q.angle = ccw == 0.f ? 0.f : -ccw;
  q.color = img.color;
  q.src = {0, 0, fill, 1};
  item.source = &img;
  out.items.push_back(std::move(item));
}

void append_text(const Text& t, const std::array<Vec2, 4>& c, const Rect& local,
                 const ScreenInfo& s, DrawList& out) {
  if (t.text.empty() || !(t.color.a > 0)) return;
  // Text gets the upright box around the four corners, even when the element is turned.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Pixels per canvas unit up the element: the canvas's scale times the element's own.
  float px_per_unit = local.height > 0 ? (c[1] - c[0]).length() / local.height : 1.f;
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.text.text = t.text;
  item.text.rect = {x0, s.height - y1, x1 - x0, y1 - y0};
  item.text.font_size = static_cast<float>(t.fontSize) * px_per_unit;
  item.text.color = t.color;
  item.text.align = t.alignment;
  item.source = &t;
  out.items.push_back(std::move(item));
}

}  // namespace

void layout_ui(Engine& e) {
  for (Canvas* c : canvases_in_draw_order(e)) layout_canvas(*c);
}

void append_ui_draws(Engine& e, DrawList& out) {
  ScreenInfo s = Display::of(e).screen();
  const bool touch_shown = Display::of(e).touch_controls_shown();
  for (Canvas* c : canvases_in_draw_order(e)) {
    layout_canvas(*c);
    walk_drawn(c->game_object(), touch_shown, [&](GameObject& g) {
      bool any = false;
      for (auto& comp : g.components())
        if (dynamic_cast<Graphic*>(comp.get())) any = true;
      if (!any) return;
      auto corners = element_screen_corners(g);
      Rect local = element_local_rect(g);
      for (auto& comp : g.components()) {
        // Checked per component, as an element can be active while one of its graphics is
        // disabled.
        if (!comp->alive() || !comp->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(comp.get()))
          append_image(*img, corners, s, out);
        else if (auto* txt = dynamic_cast<const Text*>(comp.get()))
          append_text(*txt, corners, local, s, out);
      }
    });
  }
}

}  // namespace eng
