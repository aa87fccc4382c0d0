// The sleep anchor: waking when the view area touches it, riding on its creature,
// parking and switching it off when the view leaves, and the staying view's second look.
#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;

struct SleepAnchor : CreatureWorld {
  eng::GameObject* view = nullptr;

  void SetUp() override {
    CreatureWorld::SetUp();
    view = e.create_object("View");
    view->set_tag("ScreenS");
    auto* box = view->add_component<eng::BoxCollider2D>();
    box->isTrigger = true;
    box->size = eng::Vec2{10, 10};
    away();
  }
  void away() { view->set_position({500, 500, 0}); }
  void over(eng::GameObject* g) { view->set_position(g->position()); }

  // As the prefabs are built: the anchor holds its creature as a child.
  game::EinScr* anchor(Vec3 at) {
    auto* a = e.create_object("Anchor");
    a->set_active(false);
    a->set_position(at);
    auto* c = a->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 0.4f;
    return a->add_component<game::EinScr>();
  }
  template <class C>
  C* held(game::EinScr* ein, const char* name) {
    C* c = make<C>(name, ein->game_object().position());
    c->game_object().set_parent(&ein->game_object());
    c->game_object().set_active(true);
    return c;
  }
  void open(game::EinScr* ein) {
    ein->game_object().set_active(true);
    frames(2);
  }
  template <class C>
  bool up(C* c) {
    return c->enabled() && c->game_object().active_in_hierarchy() && c->sp->enabled() &&
           c->anim->enabled();
  }
};

TEST_F(SleepAnchor, WakesOnTheViewRidesAlongAndParksWhereTheSleepBegan) {
  game::EinScr* ein = anchor({0, 0, 0});
  auto* m = held<game::Mouse>(ein, "Mouse");
  ein->m = true;
  ein->mouse = m;
  open(ein);
  EXPECT_FALSE(m->game_object().active_self()) << "asleep from its first frame";
  EXPECT_EQ(ein->spawn, 1) << "nothing is put to sleep before the view has left once";

  over(&ein->game_object());
  frames(1);
  EXPECT_TRUE(up(m)) << "woken in the contact pass";
  frames(1);
  EXPECT_EQ(ein->game_object().parent(), &m->game_object()) << "rides on it";
  EXPECT_EQ(m->game_object().parent(), nullptr);
  EXPECT_EQ(ein->game_object().local_position(), Vec3{});

  // Walking for good, so that the last tenth of a second shows.
  m->ChangeState(std::make_unique<game::PatrolState>());
  game::PatrolState* walk = state<game::PatrolState>(m);
  walk->patrolDuration = 1000;
  run_for(0.5);
  EXPECT_EQ(ein->game_object().position(), m->game_object().position());

  away();
  frames(1);
  EXPECT_EQ(ein->spawn, 0) << "the view left";
  frames(1);
  EXPECT_TRUE(ein->routine_running("Resetti"));
  EXPECT_TRUE(ein->change);
  const Vec3 began = ein->game_object().position();
  EXPECT_EQ(ein->game_object().parent(), nullptr);
  EXPECT_EQ(m->game_object().parent(), &ein->game_object());
  frames(3);
  EXPECT_GT(Vec3::distance(m->game_object().position(), began), 0.2f) << "still walking";
  EXPECT_EQ(ein->game_object().position(), began) << "the anchor stays put meanwhile";
  run_for(0.1);
  EXPECT_FALSE(m->game_object().active_self());
  EXPECT_FALSE(m->enabled());
  EXPECT_FALSE(m->sp->enabled());
  EXPECT_FALSE(m->anim->enabled());
  EXPECT_FALSE(ein->change);
  EXPECT_EQ(m->game_object().position(), began) << "the last 0.1 s undone";
  EXPECT_EQ(state<game::PatrolState>(m), walk) << "its state and timers kept";
  run_for(1);
  EXPECT_EQ(ein->game_object().position(), began);

  over(&ein->game_object());
  frames(2);
  EXPECT_TRUE(up(m));
  EXPECT_EQ(state<game::PatrolState>(m), walk);
}

// The view comes back while the put-to-sleep is under way: the creature still goes off,
// and the staying view wakes it at the next contact pass unless it is held or exhausted.
TEST_F(SleepAnchor, TheStayingViewWakesAgainExceptTheHeldAndTheExhausted) {
  struct Case {
    const char* what;
    bool bunny;
    bool blocked;
  };
  for (Case c : {Case{"mouse", false, false}, Case{"exhausted mouse", false, true},
                 Case{"held bunny", true, true}}) {
    SCOPED_TRACE(c.what);
    game::EinScr* ein = anchor({0, 0, 0});
    eng::Component* creature = nullptr;
    eng::SpriteRenderer* sp = nullptr;
    if (c.bunny) {
      auto* b = held<game::Bun>(ein, "Bun");
      ein->bn = true;
      ein->bun = b;
      creature = b;
      sp = b->sp.get();
    } else {
      auto* m = held<game::Mouse>(ein, "Mouse");
      m->Exhausted = c.blocked;
      ein->m = true;
      ein->mouse = m;
      creature = m;
      sp = m->sp.get();
    }
    open(ein);
    over(&ein->game_object());
    frames(3);
    ASSERT_TRUE(creature->is_active_and_enabled());
    if (c.bunny) static_cast<game::Bun*>(creature)->bit = true;
    away();
    frames(2);
    ASSERT_TRUE(ein->routine_running("Resetti"));
    const Vec3 began = ein->game_object().position();
    over(&ein->game_object());
    frames(1);
    ASSERT_GE(until([&] { return !ein->change; }, 1), 0);
    EXPECT_EQ(creature->game_object().position(), began) << "parked all the same";
    frames(2);
    EXPECT_EQ(creature->is_active_and_enabled(), !c.blocked);
    EXPECT_EQ(sp->enabled(), !c.blocked);
    away();
    frames(2);
    run_for(0.2);
    over(&ein->game_object());
    frames(1);
    EXPECT_TRUE(creature->is_active_and_enabled()) << "a new entry wakes everything";
    e.destroy(&creature->game_object());
    e.destroy(&ein->game_object());
    away();
    frames(1);
  }
}

// One anchor for several creatures: it ends each frame riding on the last one up, in
// the order bunny, boar, mouse, lizard, butterfly, and puts them to sleep 0.1 s apart.
TEST_F(SleepAnchor, SeveralCreaturesGoToSleepOneAfterAnother) {
  game::EinScr* ein = anchor({0, 0, 0});
  auto* b = held<game::Bun>(ein, "Bun");
  auto* m = held<game::Mouse>(ein, "Mouse");
  auto* z = held<game::Lizard>(ein, "Lizard");
  ein->bn = ein->m = ein->l = true;
  ein->bun = b;
  ein->mouse = m;
  ein->liz = z;
  open(ein);
  EXPECT_FALSE(z->enabled()) << "a lizard switches itself off, not its object";
  EXPECT_EQ(ein->game_object().parent(), &z->game_object()) << "rides even on a lizard at rest";
  over(&ein->game_object());
  frames(2);
  EXPECT_TRUE(z->enabled()) << "woken by being enabled";
  EXPECT_EQ(ein->game_object().parent(), &z->game_object());
  run_for(0.5);

  away();
  frames(2);
  const double t0 = e.time();
  until([&] { return !b->game_object().active_self(); }, 1);
  const double t_bun = e.time() - t0;
  EXPECT_TRUE(m->game_object().active_self());
  EXPECT_TRUE(z->enabled());
  until([&] { return !m->game_object().active_self(); }, 1);
  const double t_mouse = e.time() - t0;
  EXPECT_NEAR(t_bun, 0.1, 1.5 * kDt);
  EXPECT_NEAR(t_mouse - t_bun, 0.1, 1.5 * kDt);
  EXPECT_FALSE(z->enabled()) << "the lizard goes off with the last one parked";
  EXPECT_TRUE(z->game_object().active_self());
  EXPECT_FALSE(z->sp->enabled());
}

// The frame tick and the staying view do not look again at what they found unchanged, yet
// a change made from elsewhere is seen by the very next look.
TEST_F(SleepAnchor, ChangesMadeElsewhereAreSeenByTheNextLook) {
  game::EinScr* ein = anchor({0, 0, 0});
  auto* m = held<game::Mouse>(ein, "Mouse");
  ein->m = true;
  ein->mouse = m;
  open(ein);
  frames(3);
  ASSERT_FALSE(m->game_object().active_self());
  ASSERT_EQ(m->game_object().parent(), &ein->game_object());

  m->game_object().set_active(true);  // as another rule might
  frames(1);
  EXPECT_EQ(ein->game_object().parent(), &m->game_object()) << "ridden on once it is up";

  over(&ein->game_object());
  frames(3);
  ASSERT_TRUE(up(m));
  m->sp->set_enabled(false);  // switched off while the view stays
  frames(1);
  EXPECT_TRUE(m->sp->enabled()) << "the staying view wakes it again";
}

// The frame tick keeps which of its creatures it found up; a creature switched off or on
// from elsewhere, ridden on or not, changes what the very next tick rides on. A lizard and
// a butterfly: the anchor never switches their objects itself.
TEST_F(SleepAnchor, ACreatureSwitchedElsewhereIsRiddenOnOrLeftFromTheNextTick) {
  game::EinScr* ein = anchor({0, 0, 0});
  auto* z = held<game::Lizard>(ein, "Lizard");
  auto* b = held<game::Butterfly>(ein, "Butterfly");
  ein->l = ein->npc = true;
  ein->liz = z;
  ein->npcs = b;
  open(ein);
  over(&ein->game_object());
  frames(3);
  ASSERT_TRUE(up(z));
  ASSERT_EQ(ein->game_object().parent(), &b->game_object()) << "the last one up";
  eng::GameObject* holder = e.create_object("Holder");

  // Ridden on, a creature leaves its parent; switched off, it keeps the one it is given.
  z->game_object().set_active(false);  // as another rule might
  z->game_object().set_parent(holder);
  frames(1);
  EXPECT_EQ(z->game_object().parent(), holder) << "no longer ridden on";
  EXPECT_EQ(ein->game_object().parent(), &b->game_object());
  frames(2);
  EXPECT_EQ(z->game_object().parent(), holder);

  z->game_object().set_active(true);
  frames(1);
  EXPECT_EQ(z->game_object().parent(), nullptr) << "ridden on again";
  EXPECT_EQ(ein->game_object().parent(), &b->game_object());

  // While nothing is switched, the next one up goes on being ridden on.
  b->game_object().set_parent(holder);
  frames(1);
  EXPECT_EQ(b->game_object().parent(), nullptr);
  EXPECT_EQ(ein->game_object().parent(), &b->game_object());
}

}  // namespace
