// Marker objects: the scene objects that on-screen buttons activate and the menus poll
// every frame. An empty reference is a marker that is never on.
#pragma once

#include "platform/core/engine.h"

namespace game::marker {

inline bool on(const eng::Ref<eng::GameObject>& g) { return g && g->active_self(); }

inline void set(const eng::Ref<eng::GameObject>& g, bool active) {
  if (g && g->active_self() != active) g->set_active(active);
}

// A press taken once: the marker goes back down as it is read.
inline bool take(const eng::Ref<eng::GameObject>& g) {
  if (!on(g)) return false;
  g->set_active(false);
  return true;
}

}  // namespace game::marker
