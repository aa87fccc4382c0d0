#include "app/sdl/draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace app::sdl {

namespace {

Uint8 byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255));
}

SDL_Color sdl_color(const eng::Color& c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

bool finite(float v) { return std::isfinite(v); }

}  // namespace

DrawPaths DrawPaths::under(const std::filesystem::path& content) {
  return {content / "assets" / "sprites", content / "assets" / "fonts" / "DejaVuSans-Bold.ttf",
          content / "assets" / "fonts" / "DejaVuSans.ttf"};
}

Drawer::Drawer(SDL_Renderer* renderer, const DrawPaths& paths)
    : renderer_(renderer),
      sprites_(renderer, paths.sprites),
      texts_(renderer, paths.game_font, paths.body_font) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    sprites_.set_baking((info.flags & SDL_RENDERER_SOFTWARE) != 0);
}

// 0 draws the art at half its resolution, without text shadows (and the draw list leaves
// out decoration); 1 at three quarters, unsmoothed; 2 and 3 at full resolution, smoothed,
// with shadows (3 also draws the finest decoration).
void Drawer::set_quality(int level) {
  sprites_.set_smooth(level >= 2);
  shadows_ = level >= 1;
  resolution_ = level <= 0 ? 0.5f : level == 1 ? 0.75f : 1.f;
}

void Drawer::end_frame() {
  sprites_.end_frame();
  texts_.end_frame();
}

void Drawer::draw(const eng::DrawList& list) {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const float sx = list.screen.width > 0 ? static_cast<float>(ow) / list.screen.width : 1.f;
  const float sy = list.screen.height > 0 ? static_cast<float>(oh) / list.screen.height : 1.f;
  SDL_Color bg = sdl_color(list.clear);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  for (const eng::DrawItem& item : list.items) {
    if (item.kind == eng::DrawItem::Kind::Quad)
      quad(item.quad, sx, sy);
    else
      text(item.text, sx, sy, Font::Game);
  }
}

void Drawer::draw_items(const std::vector<eng::DrawItem>& items, Font font) {
  for (const eng::DrawItem& item : items) {
    if (item.kind == eng::DrawItem::Kind::Quad)
      quad(item.quad, 1, 1);
    else
      text(item.text, 1, 1, font);
  }
}

void Drawer::rect(const eng::QuadDraw& q, float sx, float sy) {
  SDL_Color c = sdl_color(q.color);
  if (c.a == 0) return;
  const float w = q.size.x * sx, h = q.size.y * sy;
  const float cx = q.center.x * sx, cy = q.center.y * sy;
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (q.angle == 0) {
    SDL_FRect r{cx - w * 0.5f, cy - h * 0.5f, w, h};
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  // Turned rectangles go through the geometry path: two triangles about the centre.
  const float a = q.angle * eng::kDeg2Rad;
  const float ca = std::cos(a), sa = std::sin(a);
  const float hx = w * 0.5f, hy = h * 0.5f;
  const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    // Clockwise on screen, as the backend's angles are.
    v[i].position = {cx + corners[i][0] * ca - corners[i][1] * sa,
                     cy + corners[i][0] * sa + corners[i][1] * ca};
    v[i].color = c;
    v[i].tex_coord = {0, 0};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void Drawer::quad(const eng::QuadDraw& q, float sx, float sy) {
  const float w = q.size.x * sx, h = q.size.y * sy;
  const float cx = q.center.x * sx, cy = q.center.y * sy;
  if (!(finite(w) && finite(h) && finite(cx) && finite(cy) && finite(q.angle))) return;
  if (!(w >= 0.5f && h >= 0.5f)) return;
  if (q.sprite.empty()) return rect(q, sx, sy);
  SDL_Color c = sdl_color(q.color);
  if (c.a == 0) return;
  const eng::Rect src = q.src;
  if (!(src.width > 0 && src.height > 0 && finite(src.x) && finite(src.y))) return;
  // The texture stands for the whole sprite; the quad shows the part `src` of it (a
  // filled bar shows its left part at the bar's full scale).
  const int full_w = static_cast<int>(std::lround(w / src.width * resolution_));
  const int full_h = static_cast<int>(std::lround(h / src.height * resolution_));
  const uint32_t tint = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
  const SpriteCache::Texture* t = sprites_.get(q.sprite, full_w, full_h, tint);
  if (!t) return;
  if (t->tinted) c = {255, 255, 255, 255};
  SDL_Rect s{static_cast<int>(std::lround(src.x * t->width)),
             static_cast<int>(std::lround(src.y * t->height)),
             std::max(1, static_cast<int>(std::lround(src.width * t->width))),
             std::max(1, static_cast<int>(std::lround(src.height * t->height)))};
  s.w = std::min(s.w, t->width - s.x);
  s.h = std::min(s.h, t->height - s.y);
  if (s.w <= 0 || s.h <= 0) return;
  SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t->texture, c.a);
  const bool straight = q.angle == 0 && !q.flip_x && !q.flip_y;
  // An opaque texture copied straight needs no blending: a plain copy, the cheap path of
  // the software renderer, which is most of the ground.
  SDL_SetTextureBlendMode(
      t->texture, straight && t->opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (straight) {
    // Whole pixels, so a texture made at the drawn size is copied 1:1.
    const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
    SDL_Rect d{static_cast<int>(std::lround(cx - w * 0.5f)),
               static_cast<int>(std::lround(cy - h * 0.5f)), iw, ih};
    SDL_RenderCopy(renderer_, t->texture, &s, &d);
    return;
  }
  SDL_FRect d{cx - w * 0.5f, cy - h * 0.5f, w, h};
  int flip = (q.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (q.flip_y ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(renderer_, t->texture, &s, &d, q.angle, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

void Drawer::text(const eng::TextDraw& t, float sx, float sy, Font font) {
  SDL_Color c = sdl_color(t.color);
  if (t.text.empty() || c.a == 0) return;
  const float rx = t.rect.x * sx, ry = t.rect.y * sy;
  const float rw = t.rect.width * sx, rh = t.rect.height * sy;
  const float px_f = t.font_size * sy;
  if (!(finite(rx) && finite(ry) && finite(rw) && finite(rh) && finite(px_f))) return;
  const int px = static_cast<int>(std::lround(px_f));
  if (px < 4) return;  // too small to read: not worth a texture

  using A = eng::TextAlign;
  const int col = (t.align == A::TopLeft || t.align == A::Left || t.align == A::BottomLeft) ? -1
                  : (t.align == A::TopRight || t.align == A::Right || t.align == A::BottomRight)
                      ? 1
                      : 0;
  const int row = (t.align == A::TopLeft || t.align == A::Top || t.align == A::TopRight) ? -1
                  : (t.align == A::BottomLeft || t.align == A::Bottom || t.align == A::BottomRight)
                      ? 1
                      : 0;
  // One line when it fits the rectangle; wrapped at the rectangle's width when it does not
  // (and the rectangle is wide enough for a word or so).
  int wrap = 0, lw = 0, lh = 0;
  if (texts_.measure(t.text, px, lw, lh, font) && lw > rw + 1 && rw >= px * 2)
    wrap = static_cast<int>(rw);
  const TextCache::Texture* tex = texts_.get(t.text, px, wrap, col, font);
  if (!tex) return;
  float x = col < 0 ? rx : col > 0 ? rx + rw - tex->width : rx + (rw - tex->width) * 0.5f;
  float y = row < 0 ? ry : row > 0 ? ry + rh - tex->height : ry + (rh - tex->height) * 0.5f;
  SDL_Rect d{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), tex->width,
             tex->height};
  // A soft drop shadow keeps light words readable over grass and water.
  const float lum = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  if (shadows_ && lum > 150) {
    const int off = std::max(1, px / 16);
    SDL_Rect sd{d.x + off, d.y + off, d.w, d.h};
    SDL_SetTextureColorMod(tex->texture, 10, 20, 10);
    SDL_SetTextureAlphaMod(tex->texture, static_cast<Uint8>(c.a * 0.5f));
    SDL_RenderCopy(renderer_, tex->texture, nullptr, &sd);
  }
  SDL_SetTextureColorMod(tex->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex->texture, c.a);
  SDL_RenderCopy(renderer_, tex->texture, nullptr, &d);
}

}  // namespace app::sdl
