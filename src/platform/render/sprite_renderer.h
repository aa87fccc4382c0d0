// Draws a sprite at its object's world position, turned and scaled with the object.
#pragma once

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/render/sprite.h"

namespace eng {

class SpriteRenderer : public Component {
  ENG_COMPONENT(SpriteRenderer)
 public:
  SpriteRenderer();

  Sprite sprite;
  Color color;           // multiplies the sprite; alpha 0 is invisible
  int sortingOrder = 0;  // higher draws on top; equal orders keep creation order
  Vec2 size{1, 1};       // world units at scale 1; the object's scale multiplies it
  bool flipX = false, flipY = false;
  // The lowest graphics quality level it is drawn at: decoration is 1, so the lowest
  // level leaves it out.
  int minQuality = 0;

  template <class V>
  void fields(V& v) {
    v("sprite", sprite);
    v("color", color);
    v("sortingOrder", sortingOrder);
    v("size", size);
    v("flipX", flipX);
    v("flipY", flipY);
    v("minQuality", minQuality);
  }

  void awake() override;

  // The drawn size in world units: size times the object's world scale (a negative
  // scale mirrors the sprite and is reported here as it is).
  Vec2 world_size() const;

  // Creation order across every engine, the tie-break of equal sorting orders.
  uint64_t creation_index() const { return seq_; }

 private:
  uint64_t seq_;
};

}  // namespace eng
