// The drawing backend of the SDL front end: draws an engine DrawList with an
// SDL_Renderer, the window's or an offscreen software one, with the same code for both.
#pragma once

#include <filesystem>
#include <vector>

#include "app/sdl/sprites.h"
#include "app/sdl/text.h"
#include "platform/backend/backend.h"

struct SDL_Renderer;

namespace app::sdl {

struct DrawPaths {
  std::filesystem::path sprites;    // assets/sprites
  std::filesystem::path game_font;  // the scene's texts
  std::filesystem::path body_font;  // the front end's own overlay lines
  // The usual places under a content folder.
  static DrawPaths under(const std::filesystem::path& content);
};

class Drawer final : public eng::RenderBackend {
 public:
  Drawer(SDL_Renderer* renderer, const DrawPaths& paths);

  // Clears to the list's background and draws its items, back to front. When the
  // renderer's output is not the size the list was laid out for (a resize between layout
  // and drawing), everything is stretched to fit.
  void draw(const eng::DrawList& list) override;

  // Draws more items on top of what is there (the front end's overlays), in output pixels.
  void draw_items(const std::vector<eng::DrawItem>& items, Font font = Font::Game);

  // Quality levels 0..3: below 2, scaled sprites are not smoothed and texts have no shadow.
  void set_quality(int level);

  // Ends a frame for the caches (call once per presented frame).
  void end_frame();

  SpriteCache& sprites() { return sprites_; }
  TextCache& texts() { return texts_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  void quad(const eng::QuadDraw& q, float sx, float sy);
  void rect(const eng::QuadDraw& q, float sx, float sy);
  void text(const eng::TextDraw& t, float sx, float sy, Font font);

  SDL_Renderer* renderer_;
  SpriteCache sprites_;
  TextCache texts_;
  bool shadows_ = true;
  float resolution_ = 1;  // of the rasterised art, by quality level
};

}  // namespace app::sdl
