// Step 7 of the frame: the draw list is built (the main camera's world, then the canvases
// on top) and handed to the front end's backend. Without a backend nothing is built.
// It sits above render and ui, which it walks, and backend, which it feeds: backend itself
// stays the bottom of the drawing modules.
#pragma once

#include "platform/backend/backend.h"
#include "platform/core/engine.h"

namespace eng {

// The whole frame's list: the main camera's background and sprites (none without a main
// camera), then every canvas.
DrawList build_draw_list(Engine& e);

class DrawSystem final : public EngineSystem {
 public:
  explicit DrawSystem(Engine&) {}
  static DrawSystem& of(Engine& e) { return e.system<DrawSystem>(); }

  // Not owned; the front end keeps it alive while it is set.
  void set_backend(RenderBackend* b) { backend_ = b; }
  RenderBackend* backend() const { return backend_; }

  void on_draw(Engine& e) override;

 private:
  RenderBackend* backend_ = nullptr;
};

// The headless backend: keeps the frames it was given, for tests and for a screenshot
// writer to render later.
class RecordingBackend final : public RenderBackend {
 public:
  void draw(const DrawList& list) override {
    last = list;
    ++frames;
  }
  DrawList last;
  int frames = 0;
};

}  // namespace eng
