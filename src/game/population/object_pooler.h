// The scent-mark pools: copies of one template made up front, handed out while free (not
// active in the scene) and never destroyed, so dropping a mark costs no creation.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handles.h"

namespace game {

// The five pools are one design; each named class below only adds its own global handle.
template <class Self>
class ObjectPoolerT : public eng::Component {
 public:
  static inline eng::Ref<Self> SharedInstance;

  std::vector<eng::Ref<eng::GameObject>> pooledObjects;
  eng::Ref<eng::GameObject> objectToPool;
  int amountToPool = 0;
  bool shouldExpand = true;

  template <class V>
  void fields(V& v) {
    v("pooledObjects", pooledObjects);
    v("objectToPool", objectToPool);
    v("amountToPool", amountToPool);
    v("shouldExpand", shouldExpand);
  }

  // Copies are made up front at start: a pool asked for billions would hang the load and
  // then run out of memory, so a size past this is a load error.
  static constexpr int kMaxPool = 10'000;

  void awake() override { eng::claim_handle(SharedInstance, static_cast<Self*>(this)); }

  void validate(std::vector<std::string>& problems) const override {
    if (amountToPool < 0 || amountToPool > kMaxPool)
      problems.push_back("amountToPool is " + std::to_string(amountToPool) + "; it must be 0 to " +
                         std::to_string(kMaxPool));
  }

  void start() override {
    pooledObjects.clear();
    for (int i = 0; i < amountToPool; ++i) {
      eng::GameObject* copy = make_copy();
      if (!copy) break;
      pooledObjects.emplace_back(copy);
    }
  }

  // The first copy that is not active in the scene, or a new one when every copy is in
  // use and the pool may grow; null otherwise. The copy is handed out inactive: until the
  // caller activates it, the next request returns it again. A copy that has been
  // destroyed from outside is no longer in the pool's hands and is passed over.
  eng::GameObject* GetPooledObject() {
    for (const auto& r : pooledObjects) {
      eng::GameObject* g = r.get();
      if (g && !g->active_in_hierarchy()) return g;
    }
    if (!shouldExpand) return nullptr;
    eng::GameObject* copy = make_copy();
    if (copy) pooledObjects.emplace_back(copy);
    return copy;
  }

 private:
  // At the template's place, at the top of the scene, inactive.
  eng::GameObject* make_copy() {
    eng::GameObject* t = objectToPool.get();
    if (!t) return nullptr;
    eng::GameObject* copy = engine().instantiate(t, t->position(), t->rotation());
    if (copy) copy->set_active(false);
    return copy;
  }
};

class ObjectPooler : public ObjectPoolerT<ObjectPooler> {  // mouse marks
  ENG_COMPONENT(ObjectPooler)
};
class ObjectPooler1 : public ObjectPoolerT<ObjectPooler1> {  // bird marks
  ENG_COMPONENT(ObjectPooler1)
};
class ObjectPooler2 : public ObjectPoolerT<ObjectPooler2> {  // bunny marks
  ENG_COMPONENT(ObjectPooler2)
};
class ObjectPooler3 : public ObjectPoolerT<ObjectPooler3> {  // asked by nobody
  ENG_COMPONENT(ObjectPooler3)
};
class ObjectPooler4 : public ObjectPoolerT<ObjectPooler4> {  // boar and fox marks
  ENG_COMPONENT(ObjectPooler4)
};

}  // namespace game
