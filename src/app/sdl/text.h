// Texts rendered with SDL2_ttf for one SDL renderer. Each (text, size, wrap width, font)
// is rendered once, in white, and kept as a texture that the drawer tints, so a HUD whose
// words rarely change costs one copy per text and frame. Texts not drawn for a while are
// let go, so a counter that changes every frame does not pile up textures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace app::sdl {

enum class Font : uint8_t { Game, Body };

class TextCache {
 public:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };

  // `game_font` draws the scene's texts, `body_font` the front end's longer lines (the
  // help overlay). A font that cannot be opened is reported once; its texts are not drawn.
  TextCache(SDL_Renderer* renderer, std::filesystem::path game_font,
            std::filesystem::path body_font);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // `px` is the font size in pixels (clamped to 4..256). `wrap` > 0 wraps lines at that
  // many pixels; 0 breaks only at newlines. `align` is -1, 0 or 1 (left, centre, right)
  // for the lines of a wrapped text. Null for an empty text or when it cannot be drawn.
  const Texture* get(const std::string& text, int px, int wrap, int align, Font font = Font::Game);

  // The width and height of one unwrapped line, in pixels; false when it cannot be told.
  bool measure(const std::string& text, int px, int& w, int& h, Font font = Font::Game);

  void end_frame();
  size_t texture_count() const { return textures_.size(); }

  static constexpr int64_t kKeepFrames = 120;

 private:
  using Key = std::tuple<std::string, int, int, int, int>;
  struct Entry {
    Texture tex;
    int64_t last_used = 0;
  };
  TTF_Font* font(Font f, int px);

  SDL_Renderer* renderer_;
  std::filesystem::path files_[2];
  bool failed_[2] = {false, false};
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::map<Key, Entry> textures_;
  int64_t frame_ = 0;
  bool ttf_ = false;
};

}  // namespace app::sdl
