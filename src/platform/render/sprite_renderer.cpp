/*
 * Registers sprite renderers for drawing at awake and gives each a creation number when
 * constructed.
 */
#include "platform/render/sprite_renderer.h"

#include <atomic>

#include "platform/render/registry.h"

namespace eng {

uint64_t next_creation_index() {
  // Atomic and shared by the whole process, so no two callers get the same number.
  static std::atomic<uint64_t> n{0};
  return n++;
}

ENG_REGISTER_COMPONENT(SpriteRenderer);

SpriteRenderer::SpriteRenderer() : seq_(next_creation_index()) {}

void SpriteRenderer::awake() { Registry<SpriteRenderer>::of(engine()).add(this); }

Vec2 SpriteRenderer::world_size() const {
  Vec3 s = game_object().lossy_scale();
  return {size.x * s.x, size.y * s.y};
}

}  // namespace eng
