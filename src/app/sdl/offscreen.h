// Drawing without a display: SDL's software renderer on a surface in memory, with the
// same Drawer as the window. Needs no X server and no audio device (SDL is not even
// initialised for it), so screenshots work on CI.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/sdl/draw.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace app::sdl {

class Offscreen {
 public:
  // Null, with err set, when the surface or renderer cannot be made.
  static std::unique_ptr<Offscreen> create(int width, int height, const DrawPaths& paths,
                                           std::string& err);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  Drawer& drawer() { return *drawer_; }
  int width() const;
  int height() const;

  // The pixel at (x, y) from the top-left, as 0xRRGGBBAA.
  uint32_t pixel(int x, int y) const;

  // Writes the surface as PNG, through a temporary file renamed over `file`, so a failed
  // write never leaves a half-written picture in place of an old one; only a regular file
  // (or nothing) at `file` is replaced.
  bool save_png(const std::filesystem::path& file, std::string& err) const;

 private:
  Offscreen() = default;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Drawer> drawer_;
};

// Writes a surface as PNG the same careful way.
bool save_surface_png(SDL_Surface* s, const std::filesystem::path& file, std::string& err);

}  // namespace app::sdl
