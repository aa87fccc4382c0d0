/*
 * Renders texts to white SDL textures and keeps them for reuse. get looks a text up by its full
 * key and, on a miss, opens the font through font, renders a surface and turns it into a texture
 * stamped with the current frame. end_frame must be called once per drawn frame, as it advances
 * that count and drops stale textures.
 */
#include "app/sdl/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <iostream>

namespace app::sdl {

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path game_font,
                     std::filesystem::path body_font)
    : renderer_(renderer), files_{std::move(game_font), std::move(body_font)} {
  ttf_ = TTF_Init() == 0;
  if (!ttf_) std::cerr << "snek: the text renderer cannot start (" << TTF_GetError() << ")\n";
}

TextCache::~TextCache() {
  // Textures go while their renderer still exists, so it must outlive the cache; fonts must close
  // before TTF_Quit.
  for (auto& [k, e] : textures_) SDL_DestroyTexture(e.tex.texture);
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  if (ttf_) TTF_Quit();
}

TTF_Font* TextCache::font(Font which, int px) {
  const int i = static_cast<int>(which);
  // One failed open rules out the font at every size, which keeps the message from repeating each
  // frame.
  if (!ttf_ || failed_[i]) return nullptr;
  auto key = std::make_pair(i, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(files_[i].c_str(), px);
  if (!f) {
    failed_[i] = true;
    std::cerr << "snek: font " << files_[i].string() << " cannot be opened (" << TTF_GetError()
              << "); its texts are not drawn\n";
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

bool TextCache::measure(const std::string& text, int px, int& w, int& h, Font which) {
  // The same clamp as in get, so measured and drawn sizes agree.
  TTF_Font* f = font(which, std::clamp(px, 4, 256));
  return f && TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0;
}

// The pointer stays good until end_frame drops the entry; adding others does not move it. Failures
// are not kept, so they are tried again at the next call.
const TextCache::Texture* TextCache::get(const std::string& text, int px, int wrap, int align,
                                         Font which) {
  if (text.empty()) return nullptr;
  px = std::clamp(px, 4, 256);
  wrap = std::max(wrap, 0);
  align = std::clamp(align, -1, 1);
  // Built after clamping, so sizes 2 and 4 share one entry.
  Key key{text, px, wrap, align, static_cast<int>(which)};
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.last_used = frame_;
    return &it->second.tex;
  }
  TTF_Font* f = font(which, px);
  if (!f) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  if (wrap > 0 || text.find('\n') != std::string::npos) {
    // Alignment is a setting of the shared font object, so it is set before each wrapped render.
    TTF_SetFontWrappedAlign(f, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                           : TTF_WRAPPED_ALIGN_CENTER);
    s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap));
  } else {
    s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
  }
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  Entry e;
  e.tex = {t, s->w, s->h};
  e.last_used = frame_;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return &(textures_[key] = e).tex;
}

void TextCache::end_frame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Sweeps run every 30 frames, so a text last used at frame 10 survives the one at 120 (110
    // frames old) and goes at 150.
    if (frame_ - it->second.last_used > kKeepFrames) {
      SDL_DestroyTexture(it->second.tex.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace app::sdl
