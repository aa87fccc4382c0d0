// A per-engine list of the live components of one kind (cameras, sprite renderers,
// canvases), so drawing and look-ups never walk every component of the scene. Members
// join at awake; references to destroyed ones go empty and are dropped on the next walk.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"

namespace eng {

template <class T>
class Registry final : public EngineSystem {
 public:
  explicit Registry(Engine&) {}
  static Registry& of(Engine& e) { return e.system<Registry<T>>(); }

  void add(T* c) { items_.emplace_back(c); }

  // Calls f(T&) for every live member, in joining order.
  template <class F>
  void each(F&& f) {
    compact();
    for (size_t i = 0; i < items_.size(); ++i)
      if (T* c = items_[i].get()) f(*c);
  }

 private:
  void compact() {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Ref<T>& r) { return !r; }),
                 items_.end());
  }
  std::vector<Ref<T>> items_;
};

// Creation order, shared by everything drawn: the tie-break of equal sorting orders.
uint64_t next_creation_index();

}  // namespace eng
