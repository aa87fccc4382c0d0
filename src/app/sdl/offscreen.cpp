#include "app/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

namespace app::sdl {

std::unique_ptr<Offscreen> Offscreen::create(int width, int height, const DrawPaths& paths,
                                             std::string& err) {
  std::unique_ptr<Offscreen> o(new Offscreen());
  o->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!o->surface_) {
    err = std::string("cannot make a ") + std::to_string(width) + "x" + std::to_string(height) +
          " picture: " + SDL_GetError();
    return nullptr;
  }
  o->renderer_ = SDL_CreateSoftwareRenderer(o->surface_);
  if (!o->renderer_) {
    err = std::string("cannot start the software renderer: ") + SDL_GetError();
    return nullptr;
  }
  o->drawer_ = std::make_unique<Drawer>(o->renderer_, paths);
  return o;
}

Offscreen::~Offscreen() {
  drawer_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

int Offscreen::width() const { return surface_->w; }
int Offscreen::height() const { return surface_->h; }

uint32_t Offscreen::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  SDL_RenderFlush(renderer_);
  const auto* row =
      static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
  uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
  return (argb << 8) | (argb >> 24);
}

bool Offscreen::save_png(const std::filesystem::path& file, std::string& err) const {
  SDL_RenderFlush(renderer_);
  return save_surface_png(surface_, file, err);
}

bool save_surface_png(SDL_Surface* s, const std::filesystem::path& file, std::string& err) {
  std::filesystem::path tmp = file;
  tmp += ".part";
  if (IMG_SavePNG(s, tmp.c_str()) != 0) {
    err = "cannot write " + file.string() + ": " + IMG_GetError();
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    err = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace app::sdl
