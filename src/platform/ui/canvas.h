// Canvases: the roots of the user interface. A canvas lays its elements out in canvas
// units, which are screen pixels divided by the canvas's scale factor (see CanvasScaler),
// with the origin at the screen's centre.
//
// The canvas places its own object every time it is used so that its transform maps
// canvas units into world space over the right screen points:
//   "ScreenSpaceOverlay": world space is screen pixels (position = screen centre,
//                         scale = scale factor); drawn above everything else.
//   "ScreenSpaceCamera":  the canvas stands `planeDistance` in front of `worldCamera` and
//                         is scaled so that its points lie over the same screen points as
//                         in the overlay case. Without a camera it acts as an overlay.
// So transform_point(local) of a canvas is a world position that its elements can be
// given with set_position.
#pragma once

#include <cstdint>

#include "platform/backend/backend.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace eng {

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera };

template <>
struct FieldTraits<CanvasRenderMode> : PlainFieldTraits<CanvasRenderMode> {
  static const char* name() { return "canvas mode"; }
  static void to_json(const CanvasRenderMode& v, Json& out, DumpContext&);
  // "ScreenSpaceOverlay" or "ScreenSpaceCamera".
  static bool from_json(CanvasRenderMode& v, const Json& in, LoadContext&, std::string& err);
};

class CanvasScaler;

class Canvas final : public Component {
  ENG_COMPONENT(Canvas)
 public:
  Canvas();

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 10;
  int sortingOrder = 0;  // among canvases: higher draws on top

  template <class V>
  void fields(V& v) {
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("planeDistance", planeDistance);
    v("sortingOrder", sortingOrder);
  }

  void awake() override;

  // The canvas an object's elements belong to: the nearest Canvas on it or above it.
  static Canvas* of(const GameObject& go);

  // The camera that maps this canvas to the screen, or nullptr for an overlay.
  Camera* camera() const;
  // Screen pixels per canvas unit: the scaler's factor, 1 without a scaler.
  float scale_factor() const;
  // The canvas's rectangle in its own units: centred on 0, the screen's size over the
  // scale factor.
  Rect rect() const;

  // Puts the canvas's object where the mode says (see the top of this file). Every
  // conversion and the layout call it, so game code rarely needs to.
  void place();

  // Canvas units <-> screen points (bottom-left origin), through the canvas's object.
  Vec2 local_to_screen(Vec2 local);
  Vec2 screen_to_local(Vec2 screen);
  // A world point on the canvas's plane -> screen point, and back (z on the plane).
  Vec2 world_to_screen(Vec3 world);
  Vec3 screen_to_world(Vec2 screen);

  // Draw order among canvases: camera canvases under overlays, then sortingOrder, then
  // creation order.
  uint64_t creation_index() const { return seq_; }

 private:
  uint64_t seq_;
};

// Scales a canvas with the screen: the scale factor is taken between the width ratio
// (screen width / reference width) and the height ratio, blended in log space by
// matchWidthOrHeight (0 follows the width, 1 the height, 0.5 the geometric mean), so a
// layout authored at the reference resolution keeps its proportions on any screen.
class CanvasScaler final : public Component {
  ENG_COMPONENT(CanvasScaler)
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0;  // used clamped to 0..1; may be changed at run time

  template <class V>
  void fields(V& v) {
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
  }

  void validate(std::vector<std::string>& problems) const override;

  float scale_factor(ScreenInfo screen) const;
};

}  // namespace eng
