// The drawing side of a front end: what it is handed each frame, and the one interface it
// implements. A window (SDL_Renderer) or an offscreen screenshot writer implements
// RenderBackend; the engine never sees either.
//
// Coordinates on this side are window pixels: origin at the top-left corner, x to the
// right, y down, angles in degrees clockwise, as every 2D drawing library takes them.
// Game code works in screen points instead (origin bottom-left, y up, angles
// counter-clockwise); the draw system and the pointer feed convert in one place each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Component;

// An axis-aligned rectangle: its lower corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr float x_max() const { return x + width; }
  constexpr float y_max() const { return y + height; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

// The size of the drawing surface in pixels. Never below 1x1.
struct ScreenInfo {
  int width = 1280;
  int height = 720;
  constexpr bool operator==(const ScreenInfo&) const = default;
};

// One finger or the mouse. `id` tells fingers apart (the mouse is a finger of its own);
// x, y are window pixels (top-left origin).
struct PointerEvent {
  enum class Phase : uint8_t { Down, Move, Up, Cancel };
  int id = 0;
  Phase phase = Phase::Down;
  float x = 0, y = 0;
};

// Where a text sits inside its rectangle.
enum class TextAlign : uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};

// A textured quad. `sprite` is the asset name (assets/sprites/NAME.svg); an empty name
// is a plain rectangle in `color`. The quad is `size` pixels, centred on `center`,
// turned by `angle` about its centre, and shows the part `src` of the sprite (fractions
// of its width and height, v from the top), which is how filled images are drawn.
struct QuadDraw {
  std::string sprite;
  Vec2 center;
  Vec2 size;
  float angle = 0;
  Color color;
  bool flip_x = false, flip_y = false;
  Rect src{0, 0, 1, 1};
};

// A text laid out inside `rect` (window pixels, x/y the top-left corner) at `font_size`
// pixels, in one line or wrapped at the rectangle's width as the front end can.
struct TextDraw {
  std::string text;
  Rect rect;
  float font_size = 14;
  Color color;
  TextAlign align = TextAlign::TopLeft;
};

struct DrawItem {
  enum class Kind : uint8_t { Quad, Text };
  Kind kind = Kind::Quad;
  QuadDraw quad;                      // when kind is Quad
  TextDraw text;                      // when kind is Text
  const Component* source = nullptr;  // the renderer, image or text it came from
};

// One frame's drawing, back to front.
struct DrawList {
  ScreenInfo screen;
  Color clear{0, 0, 0, 1};  // the main camera's background
  std::vector<DrawItem> items;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Called once per drawn frame with the whole list, back to front.
  virtual void draw(const DrawList& list) = 0;
};

}  // namespace eng
