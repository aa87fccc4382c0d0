// The world part of the draw list: sprite renderers seen by a camera.
#pragma once

#include <vector>

#include "platform/backend/backend.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace eng {

// Every enabled sprite renderer on an object active in the hierarchy, ordered by sorting
// order, equal orders in creation order. Templates are never included.
std::vector<SpriteRenderer*> sprites_in_draw_order(Engine& e);

// Appends the quads of those renderers as `cam` sees them, leaving out the ones wholly
// outside its view and the fully transparent ones.
void append_world_draws(Engine& e, const Camera& cam, DrawList& out);

// The quad a renderer makes under a camera (window pixels).
QuadDraw sprite_quad(const SpriteRenderer& r, const Camera& cam);

}  // namespace eng
