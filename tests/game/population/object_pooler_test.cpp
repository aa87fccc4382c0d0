// The scent-mark pools: copies made up front, the first-free scan, growth, and one
// handle per pool class.
#include <gtest/gtest.h>

#include "../global_handles.h"
#include "game/population/object_pooler.h"
#include "platform/core/engine.h"

namespace {

using game::ObjectPooler;

struct Pools : ::testing::Test {
  eng::Engine e;
  eng::GameObject* mark = nullptr;

  void SetUp() override {
    // The SharedInstance handles are static and outlive each test's engine, so they are cleared
    // before anything is created.
    game::testing::reset_global_handles();
    mark = e.create_object("Mark");
    // A position and rotation away from the defaults, so a copy that failed to take them from the
    // template would show.
    mark->set_position({3, 4, 0});
    mark->set_rotation(eng::Quat::z_rotation(30));
    mark->set_active(false);
  }

  template <class P = ObjectPooler>
  P* pool(int amount, bool expand = true) {
    auto* g = e.create_object("Pool");
    // The object stays inactive until the three fields are set, so the pool starts up with its
    // template and amount in place; the step then gives it a frame before the test looks at it.
    g->set_active(false);
    auto* p = g->add_component<P>();
    p->objectToPool = mark;
    p->amountToPool = amount;
    p->shouldExpand = expand;
    g->set_active(true);
    e.step(1.f / 60);
    return p;
  }
};

TEST_F(Pools, CopiesAreMadeUpFrontAndTheFirstFreeIsHandedOut) {
  ObjectPooler* p = pool(3);
  EXPECT_EQ(ObjectPooler::SharedInstance.get(), p);
  ASSERT_EQ(p->pooledObjects.size(), 3u);
  for (auto& c : p->pooledObjects) {
    EXPECT_FALSE(c->active_self());
    EXPECT_EQ(c->parent(), nullptr) << "at the top of the scene";
    EXPECT_EQ(c->position(), mark->position());
    EXPECT_NEAR(c->euler_angles().z, 30.f, 1e-3f);
  }
  auto* c0 = p->pooledObjects[0].get();
  auto* c1 = p->pooledObjects[1].get();
  auto* c2 = p->pooledObjects[2].get();
  // Asking does not reserve a copy. It counts as taken only once the caller activates it, so two
  // requests in a row give the same one.
  EXPECT_EQ(p->GetPooledObject(), c0);
  EXPECT_EQ(p->GetPooledObject(), c0) << "not activated: handed out again";
  c0->set_active(true);
  c1->set_active(true);
  EXPECT_EQ(p->GetPooledObject(), c2);
  c2->set_active(true);

  // All three copies are active now, so the request appends a fourth, inactive like the others,
  // and returns it.
  eng::GameObject* grown = p->GetPooledObject();
  ASSERT_NE(grown, nullptr) << "every copy in use: the pool grows";
  EXPECT_EQ(p->pooledObjects.size(), 4u);
  EXPECT_EQ(p->pooledObjects[3].get(), grown);
  EXPECT_FALSE(grown->active_self());
  grown->set_active(true);

  c1->set_active(false);  // a mark that faded
  EXPECT_EQ(p->GetPooledObject(), c1) << "the first free copy in the list";
  c1->set_active(true);
  // With growth off and all four copies active there is nothing to give: the answer is null and
  // the list stays at 4.
  p->shouldExpand = false;
  EXPECT_EQ(p->GetPooledObject(), nullptr);
  EXPECT_EQ(p->pooledObjects.size(), 4u);

  // Slot 0 now refers to a destroyed object and slot 1 is active, so the scan has to get past both
  // to reach c2.
  e.destroy(c0);
  c2->set_active(false);
  EXPECT_EQ(p->GetPooledObject(), c2) << "a copy destroyed from outside is passed over";
}

TEST_F(Pools, AnEmptyPoolMakesItsFirstCopyOnRequest) {
  struct Case {
    int amount;
    bool expand;
    bool gives;
  };
  // A negative amount behaves like 0: no copies up front, and the first request makes one if the
  // pool may grow.
  for (Case c : {Case{0, true, true}, Case{-2, true, true}, Case{0, false, false}}) {
    SCOPED_TRACE(c.amount);
    ObjectPooler* p = pool(c.amount, c.expand);
    EXPECT_TRUE(p->pooledObjects.empty());
    EXPECT_EQ(p->GetPooledObject() != nullptr, c.gives);
    EXPECT_EQ(p->pooledObjects.size(), c.gives ? 1u : 0u);
  }
  ObjectPooler* p = pool(2);
  // Both copies are active and growth is allowed, so the missing template is the one reason left
  // for a null answer.
  p->objectToPool = nullptr;
  for (auto& c : p->pooledObjects) c->set_active(true);
  EXPECT_EQ(p->GetPooledObject(), nullptr) << "no template, nothing to copy";
}

TEST_F(Pools, EveryPoolClassHasItsOwnHandle) {
  auto* p0 = pool<game::ObjectPooler>(1);
  auto* p1 = pool<game::ObjectPooler1>(1);
  auto* p2 = pool<game::ObjectPooler2>(1);
  auto* p3 = pool<game::ObjectPooler3>(1);
  auto* p4 = pool<game::ObjectPooler4>(1);
  EXPECT_EQ(game::ObjectPooler::SharedInstance.get(), p0);
  EXPECT_EQ(game::ObjectPooler1::SharedInstance.get(), p1);
  EXPECT_EQ(game::ObjectPooler2::SharedInstance.get(), p2);
  EXPECT_EQ(game::ObjectPooler3::SharedInstance.get(), p3);
  EXPECT_EQ(game::ObjectPooler4::SharedInstance.get(), p4);
  // A second pool of the same class takes over that class's handle, even with no copies, and
  // leaves the handles of the other classes alone.
  auto* later = pool<game::ObjectPooler2>(0);
  EXPECT_EQ(game::ObjectPooler2::SharedInstance.get(), later) << "the last one created";
  EXPECT_EQ(game::ObjectPooler1::SharedInstance.get(), p1);
}

}  // namespace
