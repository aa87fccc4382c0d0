// Global handles: static weak references to the one live instance of a class.
#pragma once

#include "platform/core/engine.h"

namespace eng {

// For the handles that survive scene loads. The first live instance takes the handle and
// its root is kept across loads; a later instance, while the handle still holds a live
// one, destroys its own object at once and the holder goes on unchanged. A handle whose
// instance was destroyed tests empty, so the next instance takes it and starts afresh.
// Returns whether `self` holds the handle.
template <class T>
bool claim_surviving_handle(Ref<T>& handle, T* self) {
  T* cur = handle.get();
  if (cur == self) return true;
  if (!cur) {
    handle = Ref<T>(self);
    self->engine().dont_destroy_on_load(self->game_object_ptr());
    return true;
  }
  self->engine().destroy(self->game_object_ptr());
  return false;
}

// For every other handle: the instance created last takes it.
template <class T>
void claim_handle(Ref<T>& handle, T* self) {
  handle = Ref<T>(self);
}

}  // namespace eng
