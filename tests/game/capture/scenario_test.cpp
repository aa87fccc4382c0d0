// Catches and releases of each prey kind in the playground with the authored prefabs,
// driven only through the named on-screen controls, as a player would. Run under the
// sanitizers, this is the check that nothing dangles once a prey is eaten.
#include <gtest/gtest.h>

#include "../global_handles.h"
#include "game/capture/arrow_qte.h"
#include "game/capture/grab.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace {

constexpr float kDt = 1.f / 60;

struct Scenario : ::testing::Test {
  std::unique_ptr<eng::Engine> e;
  game::SnekHead* head = nullptr;

  void SetUp() override {
    eng::Engine::Config cfg;
    cfg.content_dir = SNEK_SOURCE_DIR;
    cfg.seed = 7;
    e = std::make_unique<eng::Engine>(cfg);
    game::testing::reset_global_handles();
    e->load_scene_now("playground");
    run(1.5);
    head = game::SnekHead::sh.get();
    ASSERT_TRUE(head);
  }
  void TearDown() override {
    e.reset();
    game::testing::reset_global_handles();
  }
  void run(double s) {
    for (long i = 0; i < std::lround(s / kDt); ++i) e->step(kDt);
  }
  eng::InputControl* control(const char* name) {
    return eng::Input::of(*e).find_control(name);
  }
  void press(const char* name) {
    eng::InputControl* c = control(name);
    ASSERT_TRUE(c) << name;
    c->script_press();
    e->step(kDt);
  }

  // Places a creature of that prefab a little ahead of the head and lets the view wake it.
  template <class Creature>
  Creature* spawn(const char* prefab) {
    eng::GameObject* tmpl = e->prefab(prefab);
    eng::Vec3 at = head->game_object().position() + eng::Vec3{0, 3, 0};
    eng::GameObject* g = e->instantiate(tmpl, at, eng::Quat{});
    // Found before it wakes: a woken creature leaves its sleep anchor.
    eng::Ref<Creature> c(g->get_component_in_children<Creature>(true));
    run(0.3);
    return c.get();
  }

  // Strikes at the creature from just below it.
  template <class Creature>
  void strike(Creature* c) {
    eng::Vec3 p = c->game_object().position();
    eng::GameObject& h = head->game_object();
    h.set_position({p.x, p.y - 1.6f, 0});
    h.set_rotation(eng::Quat::z_rotation(0));
    press("bite");
    run(0.4);
  }

  template <class Ctl>
  Ctl* controller_of(eng::Component* creature) {
    return creature->game_object().template get_component_in_children<Ctl>(true);
  }

  // Answers every prompt in its green window with the matching arrow control.
  template <class Ctl>
  void answer_all(Ctl* ctl) {
    const char* names[] = {"arrow-up", "arrow-down", "arrow-left", "arrow-right"};
    for (int guard = 0; guard < 2000 && ctl->current < ctl->howmany; ++guard) {
      eng::GameObject* p = ctl->prompt_at(ctl->current);
      auto* q = p ? p->template get_component<game::ArrowPrompt>() : nullptr;
      if (q && p->active_self() && q->cando && !q->stop) {
        press(names[static_cast<int>(q->direction())]);
      } else {
        e->step(kDt);
      }
      if (!head->biting) return;  // let go
    }
  }
};

TEST_F(Scenario, CatchAndEatAMouse) {
  auto* m = spawn<game::Mouse>("mouse");
  ASSERT_TRUE(m);
  eng::Ref<game::Mouse> ref(m);
  auto* ctl = controller_of<game::EnemyGrabbedTest>(m);
  ASSERT_TRUE(ctl);
  strike(m);
  ASSERT_TRUE(head->biting) << "the bite area met the grab controller";
  answer_all(ctl);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ctl->current, ctl->howmany);
  run(2.5);  // the bite button's pulse runs out
  press("bite");
  run(0.1);
  EXPECT_FALSE(ref) << "eaten";
  EXPECT_FALSE(head->biting);
  EXPECT_EQ(game::CoStuff::cs->mouse, 1);
  run(3);  // the meal travels down the body
}

TEST_F(Scenario, CatchAndEatABunny) {
  auto* b = spawn<game::Bun>("bunny");
  ASSERT_TRUE(b);
  eng::Ref<game::Bun> ref(b);
  auto* ctl = controller_of<game::EnemyGrabbedTest1>(b);
  ASSERT_TRUE(ctl);
  strike(b);
  ASSERT_TRUE(head->biting);
  answer_all(ctl);
  ASSERT_EQ(ctl->current, ctl->howmany);
  run(2.5);
  press("bite");  // the coil
  run(0.5);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(ctl->constrict);
  run(2.0);
  press("bite");  // the meal
  run(0.1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(game::CoStuff::cs->buns, 1);
  run(3);
}

TEST_F(Scenario, ReleaseByTimeoutThenTheBirdGoesFree) {
  auto* m = spawn<game::Mouse>("bird");
  ASSERT_TRUE(m);
  eng::Ref<game::Mouse> ref(m);
  auto* ctl = controller_of<game::EnemyGrabbedTest>(m);
  strike(m);
  ASSERT_TRUE(head->biting);
  run(3.0);  // no answer: the prompt times out
  EXPECT_FALSE(head->biting);
  EXPECT_FALSE(ctl->ActiveB);
  EXPECT_EQ(ctl->current, 0);
  EXPECT_TRUE(ref);
  run(5);  // the bird goes about its business with the snake free
  EXPECT_TRUE(ref);
}

TEST_F(Scenario, ReleaseByAnEarlyPressOnABunny) {
  auto* b = spawn<game::Bun>("bunny");
  ASSERT_TRUE(b);
  auto* ctl = controller_of<game::EnemyGrabbedTest1>(b);
  strike(b);
  ASSERT_TRUE(head->biting);
  eng::GameObject* p = nullptr;
  for (int i = 0; i < 120 && !(p && p->active_self()); ++i) {
    p = ctl->prompt_at(ctl->current);
    e->step(kDt);
  }
  ASSERT_TRUE(p);
  auto* q = p->get_component<game::ArrowPrompt>();
  const char* names[] = {"arrow-up", "arrow-down", "arrow-left", "arrow-right"};
  press(names[static_cast<int>(q->direction())]);  // before the window opens
  EXPECT_FALSE(head->biting);
  run(3);
}

}  // namespace
