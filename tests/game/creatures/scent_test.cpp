// The scent marks creatures drop from their pools while they move.
#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;

// Builds pools and creatures whose only change of moving comes from dropping a mark, so that the
// flag can be checked exactly.
struct ScentTrail : CreatureWorld {
  eng::GameObject* templ[5] = {};

  // The pool's object stays inactive until its template, amount and expansion are set, so the
  // pooler never runs half configured. The template is inactive too and so is not a visible mark
  // itself. The index i only picks the template slot and the names.
  template <class P>
  P* pool(int i, int amount, bool expand) {
    templ[i] = e.create_object("Mark" + std::to_string(i));
    templ[i]->set_active(false);
    auto* g = e.create_object("Pool" + std::to_string(i));
    g->set_active(false);
    P* p = g->add_component<P>();
    p->objectToPool = templ[i];
    p->amountToPool = amount;
    p->shouldExpand = expand;
    g->set_active(true);
    return p;
  }

  // Resting, so that only the drop changes `moving`.
  template <class C, class Idle>
  C* resting(C* c) {
    // A counted creature is asleep after live(), so it is woken and given a frame before its state
    // is replaced.
    wake(c);
    frames(1);
    c->ChangeState(std::make_unique<Idle>());
    // Overwritten after the state is entered, replacing its own duration. 1000 s outlasts every
    // run here, so no patrol begins and sets moving again.
    dynamic_cast<Idle*>(c->current_state())->idleDuration = 1000;
    c->moving = true;
    return c;
  }
};

TEST_F(ScentTrail, EachKindDropsFromItsOwnPoolWhileItMoves) {
  auto* p0 = pool<game::ObjectPooler>(0, 2, true);
  auto* p1 = pool<game::ObjectPooler1>(1, 2, true);
  auto* p2 = pool<game::ObjectPooler2>(2, 2, true);
  // No case expects a mark from this pool. active_marks() leaves index 3 out, because copies()
  // would answer it with pool 4.
  pool<game::ObjectPooler3>(3, 2, true);
  auto* p4 = pool<game::ObjectPooler4>(4, 2, true);
  frames(1);

  // make is a function so that each creature is built only when its turn comes; its drop timer
  // would otherwise run during the earlier cases.
  struct Case {
    const char* kind;
    double period;
    int pool;  // -1: none
    std::function<eng::Component*()> make;
    std::function<bool()> moving;
  };
  // Declared outside the table because two lambdas share each pointer: make assigns it and moving
  // reads it, so make has to be called first.
  game::Mouse* mouse = nullptr;
  game::Mouse* bird = nullptr;
  game::Mouse* toot = nullptr;
  game::Bun* bun = nullptr;
  game::Boar* boar = nullptr;
  game::Boar* fox = nullptr;
  using game::IdleState;
  const std::vector<Case> cases = {
      {"mouse", 3, 0,
       [&] {
         return mouse = resting<game::Mouse, IdleState>(live(make<game::Mouse>("M", {1, 0, 0})));
       },
       [&] { return mouse->moving; }},
      {"bird", 3, 1,
       [&] {
         bird = make<game::Mouse>("B", {2, 0, 0});
         bird->bird = true;
         return bird = resting<game::Mouse, IdleState>(live(bird));
       },
       [&] { return bird->moving; }},
      {"mouse outside the population", 3, -1,
       [&] {
         toot = make<game::Mouse>("T", {3, 0, 0});
         toot->toot = true;
         return toot = resting<game::Mouse, IdleState>(live(toot));
       },
       [&] { return toot->moving; }},
      {"bunny", 5, 2,
       [&] {
         return bun = resting<game::Bun, game::IdleState1>(live(make<game::Bun>("U", {4, 0, 0})));
       },
       [&] { return bun->moving; }},
      {"boar", 5, 4,
       [&] {
         return boar =
                    resting<game::Boar, game::IdleState3>(live(make<game::Boar>("O", {5, 0, 0})));
       },
       [&] { return boar->moving; }},
      {"fox", 5, 4,
       [&] {
         fox = make<game::Boar>("F", {6, 0, 0});
         fox->fox = true;
         return fox = resting<game::Boar, game::IdleState3>(live(fox));
       },
       [&] { return fox->moving; }},
  };
  // Returns a reference to the pool's own list, so copies added by expansion are counted as well.
  auto copies = [&](int i) -> std::vector<eng::Ref<eng::GameObject>>& {
    switch (i) {
      case 0:
        return p0->pooledObjects;
      case 1:
        return p1->pooledObjects;
      case 2:
        return p2->pooledObjects;
      default:
        return p4->pooledObjects;  // boars and foxes
    }
  };
  auto active_marks = [&] {
    int n = 0;
    for (int i : {0, 1, 2, 4})
      for (auto& c : copies(i)) n += c->active_self();
    return n;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Marks of earlier kinds may still be active, so a drop is recognised by a change in the total
    // and not by a fixed number.
    const int before = active_marks();
    eng::Component* cr = c.make();
    const double t0 = e.time();
    // The limit of 6 s lies beyond the longest period of 5 s. For the kind without a pool it has
    // to run out, which until() reports as -1.
    const double took = until([&] { return active_marks() != before; }, 6);
    if (c.pool < 0) {
      EXPECT_LT(took, 0) << "no mark";
      EXPECT_TRUE(c.moving());
      e.destroy(&cr->game_object());
      continue;
    }
    EXPECT_NEAR(e.time() - t0, c.period, 1.5 * kDt);
    eng::GameObject* mark = nullptr;
    // Each kind is built at its own x from 1 to 6, so position tells the fox's mark from the
    // boar's in the pool they share.
    for (auto& m : copies(c.pool))
      if (m->active_self() && m->position() == cr->game_object().position()) mark = m.get();
    ASSERT_NE(mark, nullptr) << "a mark of its own pool where it stands";
    EXPECT_TRUE(c.moving()) << "cleared 0.1 s later";
    run_for(0.1);
    EXPECT_FALSE(c.moving());
    const int now = active_marks();
    // More than one full period passes, 5.2 s for a boar, so another drop was due and is withheld
    // only because moving is false.
    run_for(c.period + 0.2);
    EXPECT_EQ(active_marks(), now) << "no new mark while it has not moved";
    e.destroy(&cr->game_object());
  }
}

TEST_F(ScentTrail, AnEmptyPoolDropsNothingAndTheMouseStillCountsAsMoving) {
  // With no copies and no expansion the pool has nothing to hand out.
  auto* p = pool<game::ObjectPooler>(0, 0, false);
  game::Mouse* m = resting<game::Mouse, game::IdleState>(live(make<game::Mouse>("M", {0, 0, 0})));
  // Seven seconds cover the tries at about 3 and 6 s, both of which fail and leave moving set.
  run_for(7);
  EXPECT_TRUE(p->pooledObjects.empty());
  EXPECT_TRUE(m->moving) << "tried again every 3 s";
  p->shouldExpand = true;
  // The next try comes at about 9 s, within the 10 s reached here, and leaves time for the 0.1 s
  // after which moving is cleared.
  run_for(3);
  ASSERT_EQ(p->pooledObjects.size(), 1u);
  EXPECT_TRUE(p->pooledObjects[0]->active_self());
  EXPECT_FALSE(m->moving);
}

}  // namespace
