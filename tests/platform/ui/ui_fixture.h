// A scene built in code for the drawing, layout and control tests: an engine with a
// screen of a chosen size, and helpers that make cameras, canvases and elements.
#pragma once

#include <gtest/gtest.h>

#include "platform/backend/display.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace test_support {

struct UiScene : ::testing::Test {
  eng::Engine e;

  UiScene() { screen(1280, 720); }

  void screen(int w, int h) { eng::Display::of(e).set_screen({w, h}); }
  void frame() { e.step(1.f / 60.f); }

  eng::GameObject* object(const char* name, eng::GameObject* parent = nullptr, eng::Vec3 pos = {}) {
    eng::GameObject* g = e.create_object(name, parent);
    g->set_local_position(pos);
    return g;
  }

  eng::Camera* camera(eng::Vec3 pos, float ortho = 5, const char* tag = "MainCamera") {
    eng::GameObject* g = object("Camera", nullptr, pos);
    g->set_tag(tag);
    auto* c = g->add_component<eng::Camera>();
    c->orthographicSize = ortho;
    return c;
  }

  // A canvas scaled from a 1280 x 720 layout; a camera canvas when cam is given.
  eng::Canvas* canvas(float match = 0, eng::Camera* cam = nullptr) {
    eng::GameObject* g = object("Canvas");
    auto* s = g->add_component<eng::CanvasScaler>();
    s->referenceResolution = {1280, 720};
    s->matchWidthOrHeight = match;
    auto* c = g->add_component<eng::Canvas>();
    if (cam) {
      c->renderMode = eng::CanvasRenderMode::ScreenSpaceCamera;
      c->worldCamera = cam;
    }
    return c;
  }

  eng::RectTransform* element(eng::GameObject* parent, eng::Vec2 anchor_min, eng::Vec2 anchor_max,
                              eng::Vec2 pivot, eng::Vec2 pos, eng::Vec2 size,
                              const char* name = "Element") {
    auto* rt = object(name, parent)->add_component<eng::RectTransform>();
    rt->anchorMin = anchor_min;
    rt->anchorMax = anchor_max;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
};

}  // namespace test_support
