// Sprites rasterised for one SDL renderer. Each SVG is drawn by SDL2_image at the pixel
// size it is shown at, so the art stays crisp at any window size and a steady frame is
// made of plain 1:1 copies (which is what keeps the software renderer fast). A PNG of the
// same name is used, scaled, when there is no SVG.
//
// A sprite that is missing or cannot be read is drawn as a soft placeholder and reported
// once on the error output; it never stops the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace app::sdl {

class SpriteCache {
 public:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // the texture's own pixels
    bool opaque = false;        // every pixel fully opaque: can be copied without blending
    bool placeholder = false;
    bool tinted = false;  // the tint asked for is already in the pixels
  };

  SpriteCache(SDL_Renderer* renderer, std::filesystem::path sprite_dir);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture that draws sprite `name` at width x height pixels (each clamped to
  // 1..4096). Never null while the renderer can make textures.
  //
  // A size not seen before is rasterised, but only a few per frame: a sprite whose size
  // animates would otherwise rasterise every frame, so past the budget the nearest size
  // already made is handed out and the renderer scales it.
  //
  // `tint` is the colour it is drawn in (0xRRGGBBAA). With baking on, a tint that has
  // been asked for over kBakeAfter frames gets a texture of its own with the tint
  // multiplied in (`tinted`), because SDL's software renderer blends modulated copies
  // several times slower than plain ones. A tint that keeps changing (a fade) is never
  // baked; the renderer modulates it as usual.
  const Texture* get(const std::string& name, int width, int height, uint32_t tint = 0xffffffffu);

  // Baking pays off only for the software renderer; a GPU modulates for free.
  void set_baking(bool on) { baking_ = on; }

  // Once per drawn frame: resets the budget and lets go of textures unused for a while.
  void end_frame();
  // Drops every texture (they are made again on demand), e.g. after a quality change.
  void clear();

  // Scaled drawing smooths (linear) or not (nearest).
  void set_smooth(bool on);

  size_t texture_count() const { return textures_.size(); }
  size_t texture_bytes() const { return bytes_; }

  // Rasterisations allowed per frame beyond the first size of each sprite.
  static constexpr int kNewPerFrame = 6;
  // Frames a texture stays without being drawn.
  static constexpr int64_t kKeepFrames = 300;
  // Above this many texture bytes the least recently drawn go first.
  static constexpr size_t kMaxBytes = size_t{64} << 20;
  // Frames a tint is asked for before it is baked.
  static constexpr int kBakeAfter = 20;

 private:
  using Key = std::tuple<std::string, int, int, uint32_t>;  // name, size, tint
  struct Entry {
    Texture tex;
    int64_t last_used = 0;
  };
  struct Source {
    enum class Kind : uint8_t { Svg, Png, Missing, Broken } kind = Kind::Missing;
    std::string bytes;                 // the file, read once
    int natural_w = 0, natural_h = 0;  // its size as drawn at scale 1
  };

  const Source& source(const std::string& name);
  SDL_Surface* rasterise(const std::string& name, const Source& src, int w, int h);
  bool make(const Key& key, SDL_Surface* surface, bool placeholder, bool tinted);
  SDL_Surface* surface_for(const std::string& name, const Source& src, int w, int h,
                           bool& placeholder);
  SDL_Surface* tinted_surface(const std::string& name, const Source& src, int w, int h,
                              uint32_t tint, bool& placeholder);
  const Texture* nearest(const std::string& name, int w, int h);
  void drop(std::map<Key, Entry>::iterator it);
  void report(const std::string& name, const std::string& why);

  SDL_Renderer* renderer_;
  std::filesystem::path dir_;
  std::map<Key, Entry> textures_;
  std::map<std::string, Source> sources_;
  std::set<std::string> reported_;
  struct Seen {
    int64_t last_frame = -1;
    int frames = 0;
  };
  std::map<Key, Seen> seen_;
  size_t bytes_ = 0;
  int64_t frame_ = 0;
  int budget_ = kNewPerFrame;
  bool smooth_ = true;
  bool baking_ = false;
};

// A soft rounded panel with a light rim, w x h pixels, in straight RGBA: what a missing
// sprite draws as.
SDL_Surface* make_placeholder_surface(int w, int h);

}  // namespace app::sdl
