// The rectangle layout of a user-interface element, in the units of its canvas.
//
// The parent rectangle is the parent object's RectTransform, or the canvas's rectangle
// when the parent is the canvas. Anchors are fractions of the parent rectangle; with
// anchorMin == anchorMax the element keeps its sizeDelta whatever the parent's size,
// with them apart it stretches (its size = the anchored span + sizeDelta). The pivot is
// the element's own reference point in fractions of its rectangle; anchoredPosition is
// the pivot's offset from the anchor point.
//
// The layout drives the object's local position: each layout pass puts the object at
// its anchored place in the parent. Moving the object from code (set_position, as the
// prompts that follow world targets do) moves anchoredPosition with it from the next
// pass on, so both ways of placing an element agree.
#pragma once

#include <array>
#include <optional>

#include "platform/backend/backend.h"
#include "platform/core/engine.h"

namespace eng {

class Canvas;
class Camera;

class RectTransform final : public Component {
  ENG_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  template <class V>
  void fields(V& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
  }

  void awake() override;

  // The parent rectangle in the parent's local space (see the top of this file); for an
  // element with no RectTransform or canvas above it, an empty rectangle at the origin.
  Rect parent_rect() const;
  // The element's rectangle in its own local space (the pivot is at the origin).
  Rect rect() const;
  // Applies the layout to the object's local position (parents first), adopting a move
  // made from code since the last pass. Cheap when nothing changed.
  void sync();

  // The element's corners on the screen (bottom-left origin): lower-left, upper-left,
  // upper-right, lower-right. Synchronises first.
  std::array<Vec2, 4> screen_corners();
  // The bounding rectangle of those corners.
  Rect screen_rect();
  bool contains_screen_point(Vec2 screen);

 private:
  std::optional<Vec2> written_;  // local position set by the last pass
};

// The local point of `rect_object`'s space (its RectTransform's space, or any object's)
// that lies under a screen point, seen through `cam` (nullptr: an overlay, where world
// space is screen pixels), with the transforms as they stand. Returns false, leaving `local` alone,
// when the point cannot be mapped (a degenerate transform).
bool screen_point_to_local_point(const GameObject& rect_object, Vec2 screen, const Camera* cam,
                                 Vec2& local);
// The reverse: the screen point over a local point of `rect_object`.
Vec2 local_point_to_screen_point(const GameObject& rect_object, Vec2 local, const Camera* cam);

// The same two through the canvas the object belongs to: its camera, after placing the
// canvas and applying the object's layout.
bool screen_point_to_local_point(const GameObject& rect_object, Vec2 screen, Vec2& local);
Vec2 local_point_to_screen_point(const GameObject& rect_object, Vec2 local);

}  // namespace eng
