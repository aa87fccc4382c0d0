/*
 * Turns sprite files, read once, into SDL textures kept by name, pixel size and tint. get() looks
 * a texture up and on a miss makes it through surface_for() and make(), or lends the nearest size
 * once the frame's budget is spent. end_frame() has to follow each drawn frame: it moves the
 * counter that last_used is compared with, refills the budget and evicts. A texture pointer from
 * get() is valid only until its entry is dropped there or in clear(), so it should not be kept
 * across frames.
 */
#include "app/sdl/sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/storage/files.h"

namespace app::sdl {

namespace {

constexpr int kMaxSide = 4096;


bool read_file(const std::filesystem::path& p, std::string& out) {
  std::string why;
  return eng::storage::read_file(p, out, why, eng::storage::kMaxContentBytes) ==
         eng::storage::ReadResult::ok;
}

// A side given as 0 follows from the art's own size and shape. The bytes are not copied, and the
// stream is closed here because IMG_LoadSizedSVG_RW leaves it open.
SDL_Surface* load_svg(const std::string& bytes, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

// Every pixel at full alpha (then the texture may be copied without blending).
bool all_opaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  // RGBA32 is red, green, blue, alpha in memory on any byte order, so alpha is byte 3. Failing to
  // convert or lock answers false, which costs a blend but cannot lose transparency.
  SDL_Surface* c = s->format->format == SDL_PIXELFORMAT_RGBA32
                       ? s
                       : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!c) return false;
  bool opaque = true;
  if (SDL_LockSurface(c) == 0) {
    for (int y = 0; y < c->h && opaque; ++y) {
      const auto* row =
          static_cast<const uint8_t*>(c->pixels) + static_cast<ptrdiff_t>(y) * c->pitch;
      for (int x = 0; x < c->w; ++x)
        if (row[x * 4 + 3] != 255) {
          opaque = false;
          break;
        }
    }
    SDL_UnlockSurface(c);
  } else {
    opaque = false;
  }
  if (c != s) SDL_FreeSurface(c);
  return opaque;
}

// Coverage of a pixel centre by a rounded rectangle (signed distance, one pixel of
// smoothing), so the panel's edge is antialiased.
float coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

// Negative inside, 0 on the edge, positive outside. For a 100 x 100 panel with r = 22 the centre
// gives q = -28 on both axes and so -28 - 22 = -50, its distance to the nearest side.
float rounded_rect_distance(float px, float py, float w, float h, float r) {
  float qx = std::fabs(px - w * 0.5f) - (w * 0.5f - r);
  float qy = std::fabs(py - h * 0.5f) - (h * 0.5f - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

}  // namespace

SDL_Surface* make_placeholder_surface(int w, int h) {
  w = std::clamp(w, 1, kMaxSide);
  h = std::clamp(h, 1, kMaxSide);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float radius = std::min(fw, fh) * 0.22f;
  const float rim = std::clamp(std::min(fw, fh) * 0.05f, 1.f, 4.f);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < w; ++x) {
      float d = rounded_rect_distance(x + 0.5f, y + 0.5f, fw, fh, radius);
      float outer = coverage(d);
      // Adding rim to the distance shrinks the shape by that much, so outer - inner covers just
      // the band along the edge.
      float inner = coverage(d + rim);
      // A pale, see-through body and a brighter rim: reads as "something goes here"
      // without shouting over the finished art around it.
      float body = inner * 0.30f;
      float edge = (outer - inner) * 0.75f;
      float a = body + edge;
      // The colour is the average of body and rim weighted by their alpha, since the pixels are
      // not premultiplied. Outside the shape a is 0, and the test avoids a division by zero. A
      // full rim pixel gets shade 1 and alpha 191.
      float shade = a > 0 ? (body * 0.92f + edge * 1.0f) / a : 1.f;
      row[x * 4 + 0] = static_cast<uint8_t>(std::lround(242 * shade));
      row[x * 4 + 1] = static_cast<uint8_t>(std::lround(240 * shade));
      row[x * 4 + 2] = static_cast<uint8_t>(std::lround(228 * shade));
      row[x * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
    }
  }
  SDL_UnlockSurface(s);
  return s;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path sprite_dir)
    : renderer_(renderer), dir_(std::move(sprite_dir)) {}

SpriteCache::~SpriteCache() { clear(); }

void SpriteCache::clear() {
  for (auto& [k, e] : textures_) SDL_DestroyTexture(e.tex.texture);
  textures_.clear();
  bytes_ = 0;
}

void SpriteCache::set_smooth(bool on) {
  if (on == smooth_) return;
  smooth_ = on;
  for (auto& [k, e] : textures_)
    SDL_SetTextureScaleMode(e.tex.texture, on ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SpriteCache::report(const std::string& name, const std::string& why) {
  if (reported_.insert(name).second)
    std::cerr << "snek: sprite \"" << name << "\" " << why << "; drawing a placeholder\n";
}

const SpriteCache::Source& SpriteCache::source(const std::string& name) {
  // Failures are kept too, so a missing file is looked for once. Entries are not erased, which
  // lets get() hold the reference while it works.
  auto it = sources_.find(name);
  if (it != sources_.end()) return it->second;
  Source src;
  std::error_code ec;
  const auto svg = dir_ / (name + ".svg");
  const auto png = dir_ / (name + ".png");
  // An SVG that exists but fails is marked Broken and does not fall back to the PNG.
  if (std::filesystem::is_regular_file(svg, ec)) {
    if (!read_file(svg, src.bytes)) {
      src.kind = Source::Kind::Broken;
      report(name, "cannot be read (" + svg.string() + ")");
    } else if (SDL_Surface* s = load_svg(src.bytes, 0, 0)) {
      src.kind = Source::Kind::Svg;
      src.natural_w = s->w;
      src.natural_h = s->h;
      SDL_FreeSurface(s);
      if (src.natural_w <= 0 || src.natural_h <= 0) src.kind = Source::Kind::Broken;
    } else {
      src.kind = Source::Kind::Broken;
      report(name, std::string("is not a drawable SVG (") + IMG_GetError() + ")");
    }
  } else if (std::filesystem::is_regular_file(png, ec) && read_file(png, src.bytes)) {
    src.kind = Source::Kind::Png;
  } else {
    src.kind = Source::Kind::Missing;
    report(name, "is missing (no " + svg.string() + ")");
  }
  return sources_.emplace(name, std::move(src)).first->second;
}

SDL_Surface* SpriteCache::rasterise(const std::string& name, const Source& src, int w, int h) {
  if (src.kind == Source::Kind::Png) {
    SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) report(name, std::string("is not a readable PNG (") + IMG_GetError() + ")");
    return s;
  }
  if (src.kind != Source::Kind::Svg) return nullptr;
  // nanosvg draws with one scale for both axes. When the quad keeps the art's shape the
  // texture is made at exactly the drawn size; otherwise at the scale that covers both
  // sides, and the renderer squeezes it along the other.
  const double sx = static_cast<double>(w) / src.natural_w;
  const double sy = static_cast<double>(h) / src.natural_h;
  const double s = std::max(sx, sy);
  // The small subtraction keeps rounding noise, such as 200.0000001, from being raised to 201.
  const int cw = static_cast<int>(std::ceil(src.natural_w * s - 1e-6));
  const int ch = static_cast<int>(std::ceil(src.natural_h * s - 1e-6));
  SDL_Surface* out = (std::abs(cw - w) <= 1 && std::abs(ch - h) <= 1)
                         ? load_svg(src.bytes, w, h)
                         : load_svg(src.bytes, std::clamp(cw, 1, kMaxSide), 0);
  if (!out) report(name, std::string("cannot be drawn (") + IMG_GetError() + ")");
  return out;
}

// The surface stays the caller's to free; only the converted copy is released here, after
// all_opaque() has read it.
bool SpriteCache::make(const Key& key, SDL_Surface* surface, bool placeholder, bool tinted) {
  // In the output's own format, so an opaque copy is a plain copy of rows.
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return false;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, argb);
  const bool opaque = t && !placeholder && all_opaque(argb);
  if (argb != surface) SDL_FreeSurface(argb);
  if (!t) return false;
  Entry e;
  e.tex.texture = t;
  e.tex.width = surface->w;
  e.tex.height = surface->h;
  e.tex.opaque = opaque;
  e.tex.placeholder = placeholder;
  e.tex.tinted = tinted;
  e.last_used = frame_;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // drop() subtracts the same product, so the two must stay alike or bytes_ drifts.
  bytes_ += static_cast<size_t>(surface->w) * surface->h * 4;
  textures_[key] = e;
  return true;
}

SDL_Surface* SpriteCache::surface_for(const std::string& name, const Source& src, int w, int h,
                                      bool& placeholder) {
  placeholder = false;
  SDL_Surface* s = rasterise(name, src, w, h);
  if (!s) {
    placeholder = true;
    s = make_placeholder_surface(w, h);
  }
  return s;
}

const SpriteCache::Texture* SpriteCache::nearest(const std::string& name, int w, int h) {
  const Texture* best = nullptr;
  long best_d = 0;
  // Keys sort by name first and sizes are not negative, so -1 lands before the sprite's first
  // entry. Asked for 40 x 40, a 32 x 32 texture is 16 away and beats a 64 x 64 one at 48. Null
  // means no untinted size exists yet.
  for (auto it = textures_.lower_bound(Key{name, -1, -1, 0});
       it != textures_.end() && std::get<0>(it->first) == name; ++it) {
    if (std::get<3>(it->first) != 0xffffffffu) continue;  // only untinted ones
    long d = std::labs(std::get<1>(it->first) - w) + std::labs(std::get<2>(it->first) - h);
    if (!best || d < best_d) {
      best = &it->second.tex;
      best_d = d;
      it->second.last_used = frame_;
    }
  }
  return best;
}

SDL_Surface* SpriteCache::tinted_surface(const std::string& name, const Source& src, int w, int h,
                                         uint32_t tint, bool& placeholder) {
  SDL_Surface* s = surface_for(name, src, w, h, placeholder);
  if (!s) return nullptr;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return nullptr;
  // What SDL's colour and alpha modulation does, done once: each byte times the tint's.
  const uint32_t m[4] = {tint >> 24, (tint >> 16) & 0xff, (tint >> 8) & 0xff, tint & 0xff};
  SDL_LockSurface(c);
  for (int y = 0; y < c->h; ++y) {
    auto* row = static_cast<uint8_t*>(c->pixels) + static_cast<ptrdiff_t>(y) * c->pitch;
    for (int x = 0; x < c->w * 4; ++x)
      row[x] = static_cast<uint8_t>((row[x] * m[x & 3] + 127) / 255);
  }
  SDL_UnlockSurface(c);
  return c;
}

const SpriteCache::Texture* SpriteCache::get(const std::string& name, int w, int h, uint32_t tint) {
  w = std::clamp(w, 1, kMaxSide);
  h = std::clamp(h, 1, kMaxSide);
  const Source& src = source(name);
  // A PNG has one texture at its own size; the renderer scales it.
  if (src.kind == Source::Kind::Png) w = h = 0;
  const uint32_t white = 0xffffffffu;
  if (baking_ && tint != white) {
    Key tk{name, w, h, tint};
    if (auto it = textures_.find(tk); it != textures_.end()) {
      it->second.last_used = frame_;
      return &it->second.tex;
    }
    Seen& seen = seen_[tk];
    // Counts frames, not calls, so a sprite drawn ten times in one frame adds one.
    if (seen.last_frame != frame_) seen.last_frame = frame_, ++seen.frames;
    // Until the count is reached, or when the budget is spent, control falls through to the
    // untinted texture, which the renderer modulates.
    if (seen.frames >= kBakeAfter && budget_ > 0) {
      --budget_;
      bool placeholder = false;
      if (SDL_Surface* c = tinted_surface(name, src, w, h, tint, placeholder)) {
        bool ok = make(tk, c, placeholder, true);
        SDL_FreeSurface(c);
        if (ok) {
          seen_.erase(tk);
          return &textures_[tk].tex;
        }
      }
    }
  }
  Key key{name, w, h, white};
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.last_used = frame_;
    return &it->second.tex;
  }
  // A sprite with no untinted texture at all is made even past the budget, so the budget can go
  // below zero.
  if (budget_ <= 0)
    if (const Texture* t = nearest(name, w, h)) return t;
  --budget_;
  bool placeholder = false;
  SDL_Surface* s = surface_for(name, src, w, h, placeholder);
  if (!s) return nullptr;
  bool ok = make(key, s, placeholder, false);
  SDL_FreeSurface(s);
  if (!ok) return nullptr;
  return &textures_[key].tex;
}

void SpriteCache::drop(std::map<Key, Entry>::iterator it) {
  bytes_ -= static_cast<size_t>(it->second.tex.width) * it->second.tex.height * 4;
  SDL_DestroyTexture(it->second.tex.texture);
  textures_.erase(it);
}

void SpriteCache::end_frame() {
  ++frame_;
  budget_ = kNewPerFrame;
  // The sweep runs every 60 frames, so an unused texture can outlast kKeepFrames by up to that
  // many.
  if (frame_ % 60 == 0) {
    for (auto it = seen_.begin(); it != seen_.end();)
      it = frame_ - it->second.last_frame > 60 ? seen_.erase(it) : std::next(it);
    for (auto it = textures_.begin(); it != textures_.end();) {
      auto next = std::next(it);
      if (frame_ - it->second.last_used > kKeepFrames) drop(it);
      it = next;
    }
  }
  while (bytes_ > kMaxBytes && !textures_.empty()) {
    auto oldest = textures_.begin();
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    // frame_ has already moved on, so frame_ - 1 marks textures used in the frame just finished.
    // They are kept even above the limit, since dropping them would force a rebuild at once.
    if (oldest->second.last_used >= frame_ - 1) break;  // everything is in use
    drop(oldest);
  }
}

}  // namespace app::sdl
