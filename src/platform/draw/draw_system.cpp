/*
 * Builds one frame's draw list, world before UI, and passes it to the backend if one is set.
 */
#include "platform/draw/draw_system.h"

#include "platform/backend/display.h"
#include "platform/render/world_draw.h"
#include "platform/ui/ui_draw.h"

namespace eng {

DrawList build_draw_list(Engine& e) {
  DrawList list;
  list.screen = Display::of(e).screen();
  // Without a main camera, list.clear keeps its default.
  if (Camera* cam = Camera::main(e)) {
    list.clear = cam->backgroundColor;
    append_world_draws(e, *cam, list);
  }
  append_ui_draws(e, list);
  return list;
}

void DrawSystem::on_draw(Engine& e) {
  if (backend_) backend_->draw(build_draw_list(e));
}

}  // namespace eng
