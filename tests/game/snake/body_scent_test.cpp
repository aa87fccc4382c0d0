// Body segments, the camera, scent marks and the feedback pulses.
#include <gtest/gtest.h>

#include "game/snake/cover.h"
#include "game/snake/snek_body.h"
#include "snake_fixture.h"

using snake_test::SnakeWorld;

namespace {

struct Body : SnakeWorld {
  std::vector<eng::GameObject*> segs;
  std::vector<game::SnekBody*> bodies;
  void chain(int n) {
    eng::GameObject* leader = head_go;
    for (int i = 0; i < n; ++i) {
      auto* g = e.create_object("Seg", whole);
      g->set_active(false);
      g->set_local_position({0, -1.f * (i + 1), 0});
      auto* b = g->add_component<game::SnekBody>();
      b->goLeader = leader;
      b->first = i == 0;
      b->sp = g->add_component<eng::SpriteRenderer>();
      b->sp->sortingOrder = i == 2 ? 1 : 2;
      g->set_active(true);
      segs.push_back(g);
      bodies.push_back(b);
      leader = g;
    }
  }
};

TEST_F(Body, KeepsItsSpacingWhateverTheSpeed) {
  chain(4);
  joy->script_hold(0, 1);
  run_for(3.0);
  EXPECT_NEAR(eng::Vec3::distance(segs[0]->position(), head_go->position()), 0.9f, 1e-3f)
      << "right behind the head: length - 0.1";
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(eng::Vec3::distance(segs[i]->position(), segs[i - 1]->position()), 0.5f, 1e-3f);
  bodies[3]->other = true;
  bodies[3]->dis = 0.2f;
  frames(1);
  EXPECT_NEAR(eng::Vec3::distance(segs[3]->position(), segs[2]->position()), 0.8f, 1e-3f);
}

TEST_F(Body, RotationLagsAtEightyFiveDegreesASecond) {
  chain(1);
  settle();
  head_go->set_rotation(eng::Quat::z_rotation(90));
  run_for(0.5);
  EXPECT_NEAR(segs[0]->euler_angles().z, 42.5f, 1.f);
  run_for(1.0);
  EXPECT_NEAR(segs[0]->euler_angles().z, 90.f, 1e-2f) << "no overshoot";
  pause->paused = true;  // the pause menu holds the time scale every frame
  e.set_time_scale(0);
  head_go->set_rotation(eng::Quat::z_rotation(180));
  head_go->set_position({3, 3, 0});
  frames(5);
  EXPECT_NEAR(segs[0]->euler_angles().z, 90.f, 1e-2f) << "rotation stops while paused";
  EXPECT_NEAR(eng::Vec3::distance(segs[0]->position(), head_go->position()), 0.9f, 1e-3f)
      << "the position still snaps";
}

TEST_F(Body, ALeaderlessSegmentStaysAndAZeroOffsetLandsOnTheLeader) {
  chain(2);
  settle();
  e.destroy(segs[0]);
  eng::Vec3 kept = segs[1]->position();
  joy->script_hold(0, 1);
  run_for(0.5);
  EXPECT_EQ(segs[1]->position(), kept);

  auto* g = e.create_object("Seg2");
  g->set_position(head_go->position());
  game::SegmentFollow::follow(*g, head_go, false, false, 0, 85, kDt);
  EXPECT_NEAR(eng::Vec3::distance(g->position(), head_go->position()), 0.f, 1e-5f);
}

TEST_F(Body, DrawingLayersInAndOutOfBurrows) {
  chain(3);
  frames(2);
  EXPECT_EQ(bodies[2]->sp->sortingOrder, 1) << "a segment at order 1 keeps it outside";
  head->inburrow = true;
  head->sp = head_go->add_component<eng::SpriteRenderer>();
  frames(1);
  for (auto* b : bodies) EXPECT_EQ(b->sp->sortingOrder, 23);
  EXPECT_EQ(head->sp->sortingOrder, 24);
  head->inburrow = false;
  frames(1);
  for (auto* b : bodies) EXPECT_EQ(b->sp->sortingOrder, 2);
  EXPECT_EQ(head->sp->sortingOrder, 3);
}

TEST_F(SnakeWorld, CameraBlendsTowardsItsTarget) {
  auto* cam = e.create_object("Camera");
  cam->set_position({0, 0, -10});
  auto* cc = cam->add_component<game::CameraController>();
  cc->followTarget = head_go;
  cc->moveSpeed = 3;
  head_go->set_position({10, 0, 0});
  frames(1);
  EXPECT_NEAR(cam->position().x, 10.f * 3 * kDt, 1e-3f);
  EXPECT_EQ(cam->position().z, -10.f);
  cc->moveSpeed = 1000;
  frames(1);
  EXPECT_NEAR(cam->position().x, head_go->position().x, 1e-4f) << "a factor of 1 lands on it";
}

struct Scent : SnakeWorld {
  game::Sniff* mark(bool permanent) {
    auto* g = e.create_object("Mark");
    g->set_active(false);
    auto* s = g->add_component<game::Sniff>();
    s->sp = g->add_component<eng::SpriteRenderer>();
    s->test = permanent;
    g->set_active(true);
    return s;
  }
};

TEST_F(Scent, ShrinksInTenStepsOverFiftySeconds) {
  game::Sniff* s = mark(false);
  eng::Ref<eng::GameObject> g(s->game_object_ptr());
  const std::pair<double, float> at[] = {{4.9, 1.f}, {5.1, 0.9f}, {24.9, 0.6f}, {49.9, 0.1f}};
  double t = 0;
  for (auto [when, size] : at) {
    run_for(when - t);
    t = when;
    EXPECT_NEAR(s->transcale, size, 1e-4f) << when;
    EXPECT_NEAR(g->local_scale().x, size, 1e-4f) << when;
  }
  run_for(0.3);
  EXPECT_FALSE(g->active_self()) << "gone at fifty seconds";
}

TEST_F(Scent, AMarkTakenAgainAfterItFadedFadesAfresh) {
  game::Sniff* s = mark(false);
  eng::GameObject* g = s->game_object_ptr();
  run_for(50.5);
  ASSERT_FALSE(g->active_self());
  g->set_active(true);  // taken from the pool again
  run_for(4.9);
  EXPECT_NEAR(s->transcale, 1.f, 1e-4f);
  run_for(45.5);
  EXPECT_FALSE(g->active_self()) << "and goes back to the pool";
}

TEST_F(Scent, APermanentMarkNeverShrinksAndTimeScaleZeroFreezesTheFade) {
  game::Sniff* p = mark(true);
  game::Sniff* f = mark(false);
  run_for(7);
  pause->paused = true;  // the pause menu holds the time scale every frame
  e.set_time_scale(0);
  run_for(20);
  EXPECT_FLOAT_EQ(p->transcale, 1);
  EXPECT_NEAR(f->transcale, 0.9f, 1e-4f);
}

TEST_F(Scent, ShownOnlyInTheScentView) {
  game::Sniff* s = mark(false);
  frames(1);
  EXPECT_TRUE(s->sp->enabled()) << "without the scent view available nothing is touched";
  head->toggle = true;
  head->On = false;
  frames(1);
  EXPECT_FALSE(s->sp->enabled());
  head->On = true;
  frames(1);
  EXPECT_TRUE(s->sp->enabled());
}

// A mark's frame tick leaves its object unread while nothing has changed; a size written
// from outside, a read of its world values or a second mark on the object must still see
// the tick write the mark's own size back every frame.
TEST_F(Scent, ItsSizeWrittenFromOutsideIsWrittenBackOnTheNextFrame) {
  game::Sniff* s = mark(false);
  eng::GameObject& g = s->game_object();
  frames(3);
  g.set_local_scale({3, 3, 2});
  frames(1);
  EXPECT_EQ(g.local_scale(), (eng::Vec3{1, 1, 2}));
  (void)g.position();  // cleans it: the next tick makes it dirty again
  frames(1);
  s->transcale = 0.5f;  // a field written, as the scene data or a script may
  frames(1);
  EXPECT_EQ(g.lossy_scale(), (eng::Vec3{0.5f, 0.5f, 2}));
  g.set_local_scale({3, 3, 2});
  frames(1);
  EXPECT_EQ(g.local_scale(), (eng::Vec3{0.5f, 0.5f, 2}));

  // Two marks on one object: the later one's write lands last on every frame.
  auto* second = g.add_component<game::Sniff>();
  frames(2);
  second->transcale = 0.25f;
  frames(2);
  EXPECT_EQ(g.local_scale().x, 0.25f);
  s->transcale = 0.75f;
  frames(1);
  EXPECT_EQ(g.local_scale().x, 0.25f);
}

// Enough marks made one after another are ticked as a run, which reads what decides
// their ticks apart from the marks: a size written to one of them, a scale written to
// one's object (which releases every held scale) and the scent view switched all still
// reach every mark concerned on the next frame.
TEST_F(Scent, MarksTickedTogetherStillSeeEveryChange) {
  std::vector<game::Sniff*> marks;
  for (int i = 0; i < 40; ++i) marks.push_back(mark(true));
  frames(3);
  marks[20]->transcale = 0.5f;
  frames(1);
  EXPECT_EQ(marks[20]->game_object().local_scale(), (eng::Vec3{0.5f, 0.5f, 1}));
  EXPECT_EQ(marks[21]->game_object().local_scale(), (eng::Vec3{1, 1, 1}));

  marks[5]->game_object().set_local_scale({3, 3, 1});
  marks[30]->game_object().set_local_scale({2, 2, 1});
  frames(1);
  EXPECT_EQ(marks[5]->game_object().local_scale(), (eng::Vec3{1, 1, 1}));
  EXPECT_EQ(marks[30]->game_object().local_scale(), (eng::Vec3{1, 1, 1}));

  head->toggle = true;
  head->On = false;
  frames(1);
  for (game::Sniff* s : marks) EXPECT_FALSE(s->sp->enabled());
  head->toggle = false;
  head->On = true;
  frames(1);
  for (game::Sniff* s : marks) EXPECT_FALSE(s->sp->enabled()) << "left as the view last set it";
}

// A mark destroyed while it holds its scale is forgotten: a later release reaches the
// live marks only, and they write their size back.
TEST_F(Scent, AReleaseAfterAMarkIsGoneReachesTheLiveOnes) {
  game::Sniff* gone = mark(false);
  game::Sniff* kept = mark(false);
  frames(2);
  e.destroy(gone->game_object_ptr());
  frames(1);  // its memory is freed at the end of this frame
  eng::GameObject& g = kept->game_object();
  g.set_local_scale({3, 3, 1});
  frames(1);
  EXPECT_EQ(g.local_scale(), (eng::Vec3{1, 1, 1}));
}

TEST_F(SnakeWorld, ScentButtonsSwitchTheView) {
  auto* bub1 = e.create_object("Bub1");
  auto* bub2 = e.create_object("Bub2");
  bub1->set_active(false);
  bub2->set_active(false);
  head->Bub1 = bub1;
  head->Bub2 = bub2;
  head->toggle = true;
  settle();
  bub2->set_active(true);
  frames(1);
  EXPECT_TRUE(head->On);
  EXPECT_TRUE(head->moo);
  bub2->set_active(false);
  bub1->set_active(true);
  frames(1);
  EXPECT_FALSE(head->On);
  EXPECT_FALSE(head->moo);
}

struct Pulses : SnakeWorld {};

TEST_F(Pulses, RequestsWaitForThePollAndPlayOnePulse) {
  frames(1);  // the handle is taken before the first frame of the component
  game::test* fb = game::test::tt.get();
  ASSERT_TRUE(fb);
  auto* anim = fb->game_object().add_component<eng::Animator>();
  fb->anim = anim;
  frames(3);  // just past a poll
  fb->m1 = true;
  fb->m1 = true;  // several requests between polls
  fb->m2 = true;
  int waited = 0;
  while (!anim->GetBool("move1") && waited < 100) {
    frames(1);
    ++waited;
  }
  EXPECT_GT(waited, 1) << "a request waits for the next poll";
  EXPECT_LE(waited, 16) << "polls come four times a second";
  EXPECT_TRUE(anim->GetBool("move2")) << "squeeze and shake play together";
  EXPECT_FALSE(fb->m1);
  fb->m1 = true;  // raised while its pulse plays
  int on = 0;
  while (anim->GetBool("move1") && on < 100) {
    frames(1);
    ++on;
  }
  EXPECT_NEAR(on * kDt, 0.2, 2 * kDt);
  EXPECT_TRUE(fb->m1) << "still waiting";
  run_for(0.3);
  EXPECT_FALSE(fb->m1) << "played at a later poll";
}

}  // namespace
