// A snake and one prey with its grab controller, latch points, coil point, prompt
// templates and spawn points, built in code; the real components throughout.
#pragma once

#include "../snake/snake_fixture.h"
#include "game/audio/audio_manager.h"
#include "game/capture/arrow_qte.h"
#include "game/capture/grab.h"
#include "game/creatures/food_boi.h"
#include "game/population/enemy_spawns.h"
#include "game/scoring/goals.h"
#include "platform/physics2d/physics2d.h"

namespace capture_test {

// Builds a playable catch scene on top of the snake world and gives tests the steps to play it.
// SetUp makes the parts shared by the scene, then mouse or bunny adds a prey whose grab controller
// is wired to its own latch points, prompt templates and spawn points. strike_at starts the catch
// by showing the bite area for one frame, after which playing finds the current prompt and
// pass_current or pass_all answers it by hiding that direction's button. Time moves as frames are
// stepped, so the order is prey, strike, answers.
struct Capture : snake_test::SnakeWorld {
  game::AudioManager* am = nullptr;
  game::Goals* goals = nullptr;
  game::EnemySpawns* es = nullptr;
  eng::GameObject* bite = nullptr;
  eng::GameObject* fboi = nullptr;
  std::array<eng::GameObject*, 4> buttons{};

  void SetUp() override {
    SnakeWorld::SetUp();  // which resets the global handles
    am = e.create_object("Audio")->add_component<game::AudioManager>();
    for (int i = 0; i < 3; ++i) {
      am->MouseAs.push_back(e.create_object("MouseAs")->add_component<eng::AudioSource>());
      am->BirbAs.push_back(e.create_object("BirbAs")->add_component<eng::AudioSource>());
      am->BunAs.push_back(e.create_object("BunAs")->add_component<eng::AudioSource>());
    }
    am->ConstrictS = e.create_object("Constrict")->add_component<eng::AudioSource>();
    am->ConstrictS->clip = eng::AudioClip{"constrict", 8.0};
    am->Qte = e.create_object("Qte")->add_component<eng::AudioSource>();
    goals = e.create_object("Goals")->add_component<game::Goals>();
    es = e.create_object("Spawner")->add_component<game::EnemySpawns>();
    auto* gc = e.create_object("Arrows")->add_component<game::GrabComp>();
    gc->u = e.create_object("U");
    gc->d = e.create_object("D");
    gc->l = e.create_object("L");
    gc->r = e.create_object("R");
    // press and the tests index buttons with the numeric value of an ArrowDir, so up, down, left,
    // right has to stay in step with that enum.
    const char* names[] = {"ButtonU", "ButtonD", "ButtonL", "ButtonR"};
    for (int i = 0; i < 4; ++i) {
      buttons[i] = e.create_object(names[i]);
      buttons[i]->set_active(false);
    }
    head->ButtonU = buttons[0];
    head->ButtonD = buttons[1];
    head->ButtonL = buttons[2];
    head->ButtonR = buttons[3];
    fboi = e.create_object("Fed");
    fboi->set_active(false);
    head->Fboi = fboi;
    // The bite area, off until a strike.
    bite = e.create_object("BiteArea", head_go);
    bite->set_tag("Bite");
    bite->set_local_position({0, 0.7f, 0});
    bite->set_active(false);
    auto* bc = bite->add_component<eng::CircleCollider2D>();
    bc->radius = 0.45f;
    bc->isTrigger = true;
    auto* cc = e.create_object("HeadCollider", head_go)->add_component<eng::CircleCollider2D>();
    head->cc = cc;
    head->HeadG = cc;
    settle();
  }

  // Prompt template of one direction for the mouse (family 0) or bunny (family 1) family.
  template <class Prompt>
  eng::GameObject* prompt_template(eng::GameObject* grab, const char* name) {
    auto* t = e.create_object(name, grab);
    // Switched off before the prompt component is added, so the template itself does not play and
    // the controller's copies start out inactive too.
    t->set_active(false);
    auto* q = t->add_component<Prompt>();
    auto* ring = e.create_object("Ring", t);
    q->circle = ring;
    q->circleo = ring->add_component<eng::SpriteRenderer>();
    q->sp = t->add_component<eng::SpriteRenderer>();
    q->arrow = {eng::Sprite("arrow"), eng::Sprite("arrow_pass"), eng::Sprite("arrow_fail")};
    q->circp = e.create_object("circp", t);
    return t;
  }

  // Fills the prey in while its object is inactive, so that its references are already set when it
  // first goes live. Two frames later the controller is usable; the creature comes back through
  // out and the controller as the result.
  template <class Creature, class Controller, class U, class D, class L, class R>
  Controller* prey(Creature*& out, eng::Vec2 at, bool bird = false) {
    auto* g = e.create_object(bird ? "Bird" : "Prey");
    g->set_active(false);
    g->set_position({at.x, at.y, 0});
    auto* cp = e.create_object("CP", g);
    auto* lp = e.create_object("LP", cp);
    lp->set_local_position({0, 2, 0});
    Creature* c = g->template add_component<Creature>();
    c->CP = cp;
    c->LP = lp;
    c->sp = g->template add_component<eng::SpriteRenderer>();
    // Written for game::Mouse alone, so Bun needs no such member; with a Bun the argument would
    // change just the object's name.
    if constexpr (std::is_same_v<Creature, game::Mouse>) c->bird = bird;
    auto* grab = e.create_object("Grab", g);
    auto* area = grab->template add_component<eng::CircleCollider2D>();
    area->radius = 1.0f;
    area->isTrigger = true;
    Controller* ctl = grab->template add_component<Controller>();
    ctl->mouse = c;
    ctl->cp = e.create_object("Coil", g);
    // Up, down, left, right, each one unit out. The latch test counts on index 1 being the point
    // below.
    const eng::Vec2 pts[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (auto p : pts) {
      auto* lp2 = e.create_object("Latch", g);
      lp2->set_local_position({p.x, p.y, 0});
      ctl->udlr.push_back(lp2);
    }
    ctl->D = {prompt_template<U>(grab, "Up"), prompt_template<D>(grab, "Down"),
              prompt_template<L>(grab, "Left"), prompt_template<R>(grab, "Right")};
    for (int i = 0; i < 4; ++i) {
      auto* s = e.create_object("Spawn", g);
      s->set_local_position({1.5f, 1.5f, 0});
      ctl->Dsp.push_back(s);
    }
    ctl->arrowholder.resize(5);
    if constexpr (std::is_same_v<Controller, game::EnemyGrabbedTest1>) {
      ctl->anim = grab->template add_component<eng::Animator>();
      ctl->ohead = e.create_object("Coiled", g);
      ctl->ohead->set_active(false);
    }
    g->set_active(true);
    frames(1);  // start: the prey falls asleep until woken
    // Both the object and the component are switched on again, so the prey wakes whichever of the
    // two its sleep turned off.
    g->set_active(true);
    c->set_enabled(true);
    frames(1);  // the controller's set-up, now that the prey is awake
    out = c;
    return ctl;
  }

  game::EnemyGrabbedTest* mouse(game::Mouse*& m, eng::Vec2 at, bool bird = false) {
    return prey<game::Mouse, game::EnemyGrabbedTest, game::UpArrowQTE, game::DownArrowQTE,
                game::LeftArrowQTE, game::RightArrowQTE>(m, at, bird);
  }
  game::EnemyGrabbedTest1* bunny(game::Bun*& b, eng::Vec2 at) {
    return prey<game::Bun, game::EnemyGrabbedTest1, game::UpArrowQTE1, game::DownArrowQTE1,
                game::LeftArrowQTE1, game::RightArrowQTE1>(b, at);
  }

  // The bite area touches the prey: put the head next to it and strike.
  void strike_at(eng::GameObject* prey_go) {
    eng::Vec3 p = prey_go->position();
    // The bite area sits 0.7 ahead of the head, so its centre ends up 0.5 below the prey's, well
    // within the 1.45 at which the two circles (0.45 and 1.0) touch.
    head_go->set_position({p.x, p.y - 1.2f, 0});
    head_go->set_rotation(eng::Quat::z_rotation(0));
    bite->set_active(true);
    frames(1);
    bite->set_active(false);
  }

  // The prompt being played, and the on-screen button of its direction.
  template <class Controller>
  game::ArrowPrompt* playing(Controller* c) {
    eng::GameObject* p = c->prompt_at(c->current);
    return p ? p->template get_component<game::ArrowPrompt>() : nullptr;
  }
  // Hiding the button is the answer itself; the prompt reacts when a frame runs, so callers step
  // one before they read the result.
  void press(game::ArrowDir d) { buttons[static_cast<size_t>(d)]->set_active(false); }

  // Lets frames pass until the condition holds (at most `limit` seconds).
  template <class F>
  bool until(F f, double limit = 5) {
    // Tested before each frame, so a condition that already holds costs no time, and once more
    // after the last one, so a change made by that frame still counts.
    for (long i = 0; i < std::lround(limit / kDt); ++i) {
      if (f()) return true;
      frames(1);
    }
    return f();
  }

  // Waits for the playing prompt's window and answers it.
  template <class Controller>
  bool pass_current(Controller* c) {
    game::ArrowPrompt* q = nullptr;
    if (!until([&] { return (q = playing(c)) && q->game_object().active_self(); })) return false;
    if (!until([&] { return q->cando; })) return false;
    press(q->direction());
    frames(1);
    return q->stop;
  }
  template <class Controller>
  void pass_all(Controller* c) {
    // Gives up at the first prompt that is not passed, because a failed grab puts current back to
    // 0 and the loop would go on without a catch. Tests that need the full run compare current
    // with howmany afterwards.
    while (c->current < c->howmany)
      if (!pass_current(c)) return;
  }
};

}  // namespace capture_test
