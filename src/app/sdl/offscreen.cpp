/*
 * Renders frames into a 32-bit surface in memory and reads them back, either one pixel at a time
 * or as a whole PNG file. create builds a chain of surface, renderer and drawer, each resting on
 * the one before, and the destructor takes it down in reverse. pixel and save_png flush the
 * renderer first, since both read the surface's memory directly.
 */
#include "app/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/storage/files.h"

namespace app::sdl {

std::unique_ptr<Offscreen> Offscreen::create(int width, int height, const DrawPaths& paths,
                                             std::string& err) {
  // An early return below destroys this half-built object; its pointers start null, so the
  // destructor frees just what was made.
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
  // The renderer goes before the surface because it draws into that surface's memory.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

int Offscreen::width() const { return surface_->w; }
int Offscreen::height() const { return surface_->h; }

uint32_t Offscreen::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  // SDL may hold draw calls back in a batch; without the flush the surface could still show an
  // earlier state.
  SDL_RenderFlush(renderer_);
  const auto* row =
      static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
  uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
  // Rotates the alpha byte from the top to the bottom: ARGB 0xFF112233 becomes RGBA 0x112233FF.
  return (argb << 8) | (argb >> 24);
}

bool Offscreen::save_png(const std::filesystem::path& file, std::string& err) const {
  SDL_RenderFlush(renderer_);
  return save_surface_png(surface_, file, err);
}

namespace {

// An SDL stream that appends to a byte vector, so the PNG is whole in memory before a
// single byte of it reaches the disk.
SDL_RWops* vector_stream(std::vector<uint8_t>& out) {
  // The stream keeps a bare pointer to `out`, so the vector must outlive it; closing frees the
  // stream and leaves the vector alone.
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
    auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
    const auto* b = static_cast<const uint8_t*>(p);
    v->insert(v->end(), b, b + size * n);
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

}  // namespace

bool save_surface_png(SDL_Surface* s, const std::filesystem::path& file, std::string& err) {
  std::vector<uint8_t> png;
  SDL_RWops* rw = vector_stream(png);
  // The final 1 makes IMG_SavePNG_RW close the stream, success or not, so it must not be closed
  // again here.
  if (!rw || IMG_SavePNG_RW(s, rw, 1) != 0) {
    err = "cannot write " + file.string() + ": " + IMG_GetError();
    return false;
  }
  if (!eng::storage::write_file_atomic(file, png, err)) {
    err = "cannot write " + file.string() + ": " + err;
    return false;
  }
  return true;
}

}  // namespace app::sdl
