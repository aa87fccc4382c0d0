// The boar and the fox: the charge, melee range and the two-second bite rhythm, the
// sighting rules, their calls, rocks and burrows.
#include <vector>

#include "creature_world.h"

namespace {

using creature_test::CreatureWorld;
using eng::Vec3;
using game::Boar;

// Holds the boar and sight area of the latest make_boar() call; a second call overwrites both
// pointers, so the earlier boar has to be destroyed first.
struct Boars : CreatureWorld {
  Boar* boar = nullptr;
  game::BSight1* sight = nullptr;
  // The fields and the sight area are wired while the boar is still inactive, so its first frame
  // already sees them. wake() has to follow live(), because a counted creature switches itself off
  // in that first frame.
  void make_boar(float melee, float sight_radius, bool fox = false) {
    boar = make<Boar>(fox ? "Fox" : "Boar", {0, 0, 0});
    boar->MeleeRange = melee;
    boar->fox = fox;
    sight = add_sight<game::BSight1>(boar, sight_radius);
    live(boar);
    wake(boar);
  }
  eng::GameObject* segment(Vec3 at) {
    auto* g = e.create_object("Body");
    g->set_tag("SnkB");
    auto* c = g->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 0.4f;
    g->set_position(at);
    return g;
  }
  float distance() const {
    return Vec3::distance(boar->game_object().position(), head_go->position());
  }
};

TEST_F(Boars, ChargesAndBitesOnATwoSecondRhythm) {
  make_boar(1.5f, 8);
  frames(1);
  // At 6 units the head is inside the sight radius of 8 but outside the melee range of 1.5, so the
  // boar has to charge before it can bite.
  head_go->set_position({0, 6, 0});
  frames(1);
  ASSERT_EQ(boar->TargetE.get(), head_go) << "seen in the contact pass";
  EXPECT_EQ(audio->BoarAs[boar->WhichAp]->clip.name, "boar_notice");
  frames(1);
  ASSERT_NE(state<game::AttackState>(boar), nullptr);
  EXPECT_EQ(boar->moveSpeed, 12.f);
  // Taken at the moment the loop's clock starts, so i * kDt and the expected charge time share one
  // origin. From about 6 units the charge lasts about (6 - 1.5) / 12 = 0.375 s.
  const float start = distance();

  // Bite frames over 7 s of the state's clock, which started one frame ago.
  std::vector<double> bites;
  bool was = false;
  double in_range_at = -1;
  for (int i = 1; i <= 7 * 60; ++i) {
    frames(1);
    const bool bite = boar->anim->GetBool("Bite");
    if (bite) bites.push_back(i * kDt);
    EXPECT_FALSE(bite && was) << "Bite is raised for one frame only";
    was = bite;
    if (in_range_at < 0 && boar->InMeleeRange()) in_range_at = i * kDt;
    // Facing is checked only once it stands in range between bites. atan2(-d.x, d.y) is the z
    // angle that turns the up axis towards the head: straight up gives 0, straight left gives 90.
    // The remainder folds whole turns away, so 359.99 and 0 count as nearly equal.
    if (in_range_at >= 0 && !bite && !boar->anim->GetBool("IsMoving")) {
      Vec3 d = head_go->position() - boar->game_object().position();
      const float towards = std::atan2(-d.x, d.y) * eng::kRad2Deg;
      EXPECT_NEAR(std::remainder(boar->game_object().euler_angles().z - towards, 360.f), 0.f, 1e-2f)
          << "stands facing it";
    }
  }
  EXPECT_NEAR(in_range_at, (start - 1.5) / 12, 1.5 * kDt) << "charges at 12 to a range of 1.5";
  ASSERT_EQ(bites.size(), 4u);
  EXPECT_NEAR(bites[0], in_range_at + kDt, kDt / 2) << "the first bite as soon as it is in range";
  // Re-armed every 2 s of the state's clock (a float sum: a frame late at most).
  for (size_t k = 1; k < bites.size(); ++k) {
    // The second bite is measured from 0, not from the first bite, because the rhythm follows the
    // state's clock. With the first bite near 0.4 s the others fall near 2, 4 and 6 s, which makes
    // four in 7 s.
    const double gap = bites[k] - (k == 1 ? 0.0 : bites[k - 1]);
    EXPECT_GE(gap, 2.0 - 1e-4);
    EXPECT_LE(gap, 2.0 + 1.5 * kDt);
  }
  EXPECT_EQ(audio->BoarAs[boar->WhichAp]->clip.name, "boar_attack");

  // The boar stopped near y = 4.5, so this puts the head about 2.5 away: beyond the melee range of
  // 1.5, yet still within sight.
  head_go->set_position({0, 7, 0});
  const float far = distance();
  frames(2);
  EXPECT_TRUE(boar->anim->GetBool("IsMoving")) << "chased again at once";
  EXPECT_LT(distance(), far);
}

TEST_F(Boars, SightingRules) {
  make_boar(100, 3);  // always in range: it bites but stays put
  // The far corners used here, (50, 50) and (40, 40), lie well outside the sight radius of 3,
  // while (0, 1) and (1, 0) lie inside it.
  eng::GameObject* body = segment({50, 50, 0});
  auto place = [&](eng::GameObject* g, Vec3 p) { g->set_position(p); };

  // Hidden before either part moves in, so the enter itself happens while hidden; the further
  // frames then cover the stay check.
  head->hidden = true;
  place(head_go, {0, 1, 0});
  place(body, {1, 0, 0});
  frames(3);
  EXPECT_FALSE(boar->TargetE) << "a hidden snake is never taken, entering or staying";

  head->hidden = false;
  frames(1);
  ASSERT_TRUE(boar->TargetE) << "the stay check takes it once it shows";
  EXPECT_TRUE(audio->BoarAs[0]->clip.empty()) << "without the sighting call";

  head->hidden = true;
  frames(3);
  EXPECT_TRUE(boar->TargetE) << "a target taken stays while the snake hides";
  head->hidden = false;

  // Whichever part leaves clears the target, although the other is still inside; the
  // stays, handed out after the leaves, take the part still inside.
  eng::GameObject* other = boar->TargetE.get() == head_go ? body : head_go;
  // Either part may have been taken first, so the test reads the target and works out the other
  // one instead of assuming an order.
  eng::GameObject* first = boar->TargetE.get();
  // Set by hand so that the 0 expected below can only come from the leave.
  boar->spawn = 1;
  place(first, {40, 40, 0});
  frames(1);
  EXPECT_EQ(boar->TargetE.get(), other);
  EXPECT_EQ(boar->spawn, 0) << "the leave cleared it";

  sight->nah = true;
  place(other, {40, 40, 0});
  frames(2);
  EXPECT_EQ(boar->TargetE.get(), other) << "with nah the target is kept";
}

TEST_F(Boars, IdleCallsOnlyForABoar) {
  make_boar(1, 3);
  // Counted after waking, so the calls that waking started are already included and the rise of
  // one belongs to the first frame alone.
  const size_t before = e.routine_count();
  frames(1);
  EXPECT_EQ(e.routine_count(), before + 1)
      << "the first frame after waking starts a second \"RandoSqueaks\"";
  EXPECT_EQ(boar->spawn, 1);
  run_for(5.0);
  EXPECT_EQ(audio->BoarAs[boar->WhichAp]->clip.name, "boar_call");
  boar->TargetE = head_go;
  frames(1);
  EXPECT_FALSE(boar->routine_running("RandoSqueaks")) << "stopping by name ends both";
  // Both conditions are restored by hand: without a target and with spawn at 0, the next frame
  // starts the calls again.
  boar->TargetE = nullptr;
  boar->spawn = 0;
  frames(1);
  EXPECT_TRUE(boar->routine_running("RandoSqueaks")) << "the gate starts one again";

  e.destroy(&boar->game_object());
  make_boar(1, 3, true);
  EXPECT_TRUE(boar->AudioPlaying);
  EXPECT_EQ(audio->FoxHm, 1);
  run_for(12.0);
  EXPECT_FALSE(boar->routine_running("RandoSqueaks"));
  EXPECT_TRUE(audio->FoxAs[boar->WhichAp]->clip.empty()) << "a fox never calls while idle";
  // Placed relative to the fox, which may have wandered for 12 s. Half a unit is inside both the
  // sight radius of 3 and the melee range of 1, so no charge is needed before the bite.
  head_go->set_position(boar->game_object().position() + Vec3{0, 0.5f, 0});
  frames(3);
  EXPECT_EQ(audio->FoxAs[boar->WhichAp]->clip.name, "fox_attack") << "noticed, then bit";
}

TEST_F(Boars, RocksTurnOrSlowAndBurrowsHoldStill) {
  make_boar(1, 3);
  auto* rock = e.create_object("Rock");
  rock->set_tag("Rock");
  auto* rc = rock->add_component<eng::BoxCollider2D>();
  // 0.5 is only a marker: a changed value shows that a new heading was drawn. The handler is
  // called directly, so no physics contact is involved.
  boar->Lrot = 0.5f;
  boar->moveSpeed = 6;
  boar->on_trigger_enter(*rc);
  EXPECT_NE(boar->Lrot, 0.5f) << "no target: a new heading";
  EXPECT_EQ(boar->moveSpeed, 6.f);
  boar->TargetE = head_go;
  boar->Lrot = 0.5f;
  boar->moveSpeed = 12;
  boar->on_trigger_enter(*rc);
  EXPECT_EQ(boar->Lrot, 0.5f);
  EXPECT_EQ(boar->moveSpeed, 1.f) << "a charge slows to a crawl";

  boar->TargetE = nullptr;
  // A patrol would normally walk, so an unchanged position after a second shows that the burrow
  // overrides the state's speed.
  boar->ChangeState(std::make_unique<game::PatrolState3>());
  head->inburrow = true;
  Vec3 at = boar->game_object().position();
  run_for(1.0);
  EXPECT_EQ(boar->game_object().position(), at) << "the speed is zeroed before the state runs";
}

}  // namespace
