// Eggs and scent points against a live snake: an egg is eaten by the bite area only, once,
// and feeds the snake; a scent point shows with the scent view and scores once when
// touched while shown; a faint one goes when touched and hides when Control is let go.
#include <gtest/gtest.h>

#include "../snake/snake_fixture.h"
#include "game/audio/audio_manager.h"
#include "game/days/egg.h"
#include "game/population/scent_point.h"
#include "platform/core/state.h"
#include "platform/input/input.h"
#include "platform/physics2d/physics2d.h"

namespace {

using eng::Vec3;

// The fixture gives the snake world a tagged head, a separate bite area and the sounds for eating
// and scoring. A test makes an egg or a scent point far from the snake with thing, brings it into
// contact with the head or the bite, and steps frames so that the touch is handled.
struct EggsAndScent : snake_test::SnakeWorld {
  game::AudioManager* am = nullptr;
  eng::GameObject* bite = nullptr;
  eng::GameObject* fboi = nullptr;

  void SetUp() override {
    SnakeWorld::SetUp();
    game::AudioManager::am = nullptr;
    auto* a = e.create_object("Audio");
    a->set_active(false);
    am = a->add_component<game::AudioManager>();
    am->EggAs = source(a, {"egg_eat", 0.5});
    am->PointAs = source(a, {});
    am->Pclipo = {{"pickup_1", 0.3}, {"pickup_2", 0.3}, {"pickup_3", 0.3}, {"pickup_4", 0.3}};
    a->set_active(true);
    fboi = e.create_object("FoodRunner");
    // The food runner starts switched off, so finding it active later shows that the egg started
    // it.
    fboi->set_active(false);
    head->Fboi = fboi;
    head_go->set_tag("Sneek");
    trigger(head_go, 0.55f);
    // The bite area is an object of its own and does not follow the head, so a test can bring one
    // into contact without the other.
    bite = e.create_object("BiteArea");
    bite->set_tag("Bite");
    trigger(bite, 0.45f);
    settle();
  }
  eng::AudioSource* source(eng::GameObject* parent, eng::AudioClip clip) {
    auto* s = e.create_object("Source", parent)->add_component<eng::AudioSource>();
    s->clip = clip;
    return s;
  }
  static void trigger(eng::GameObject* g, float r) {
    auto* c = g->add_component<eng::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = r;
  }
  // Something far from the snake, to be moved onto it.
  template <class C>
  C* thing(const char* name) {
    // The object is built while switched off and activated once its trigger, component and marker
    // are in place. That way the component wakes with its references set.
    auto* g = e.create_object(name);
    g->set_position({50, 50, 0});
    g->set_active(false);
    trigger(g, 0.5f);
    C* c = g->add_component<C>();
    // The branch is dropped at compile time for Egg, which therefore needs no sp or sps member.
    if constexpr (!std::is_same_v<C, game::Egg>) {
      auto* marker = e.create_object("Marker", g);
      marker->set_active(false);
      c->sp = marker;
      c->sps = marker->add_component<eng::SpriteRenderer>();
      // Marker and picture both start off, so a point that shows has switched on both.
      c->sps->set_enabled(false);
    }
    g->set_active(true);
    return c;
  }
  void onto(eng::GameObject* g, eng::GameObject* where) { g->set_position(where->position()); }
  void away(eng::GameObject* g) { g->set_position({50, 50, 0}); }
};

TEST_F(EggsAndScent, AnEggTouchedByTheBiteIsEatenOnceAndFeedsTheSnake) {
  // 95 + 15 would be 110, so this start value also tests the upper limit.
  head->hunger = 95;
  run->current = 3;
  // The slot is filled with another event first, to show that eating overwrites it and does not
  // just fill an empty slot.
  run->Daystuff[3] = game::kMouse;
  auto* egg = thing<game::Egg>("Egg");
  // The reference turns false when the object is destroyed. It is tested in place of the raw egg
  // pointer, which must not be used after that.
  eng::Ref<eng::GameObject> alive = &egg->game_object();
  bite->set_position({50, 50, 0});
  frames(2);
  EXPECT_FALSE(alive) << "eaten in the frame the bite touches it";
  EXPECT_EQ(head->hunger, 100) << "15 more, held at 100";
  EXPECT_EQ(run->egg, 1);
  EXPECT_EQ(run->Daystuff[3], game::kEgg) << "the slot's event is overwritten";
  EXPECT_TRUE(fboi->active_self()) << "the food runner moves along the body";
  EXPECT_TRUE(am->EggAs->isPlaying());
}

TEST_F(EggsAndScent, AnEggTouchedByAnythingButTheBiteStays) {
  for (const char* tag : {"Sneek", "SnkB", "Untagged"}) {
    auto* egg = thing<game::Egg>("Egg");
    auto* other = e.create_object("Other");
    other->set_tag(tag);
    trigger(other, 0.5f);
    other->set_position({50, 50, 0});
    frames(3);
    EXPECT_TRUE(egg->game_object().alive()) << tag;
    EXPECT_EQ(run->egg, 0) << tag;
    // Both objects go before the next tag is tried, so one round cannot affect the next.
    e.destroy(other);
    e.destroy(&egg->game_object());
    frames(1);
  }
}

TEST_F(EggsAndScent, AScentPointScoresOnceAndOnlyWhileShown) {
  auto* p = thing<game::SPoint>("Point");
  eng::Ref<eng::GameObject> alive = &p->game_object();
  // toggle stays true throughout, so On alone decides here whether the point shows.
  head->toggle = true;
  head->On = false;
  // 0.3 seconds is longer than the quarter second between passes, so at least one pass has run
  // with the new setting.
  run_for(0.3);
  onto(&p->game_object(), head_go);
  frames(2);
  EXPECT_TRUE(alive) << "touched while hidden, it stays";
  EXPECT_EQ(run->Spoints, 0);

  // The point is taken off the head before the view goes on. The touch that scores therefore
  // begins while the point is shown.
  away(&p->game_object());
  head->On = true;
  run_for(0.3);
  EXPECT_TRUE(p->shown());
  EXPECT_TRUE(p->sps->enabled());
  onto(&p->game_object(), head_go);
  frames(2);
  EXPECT_FALSE(alive);
  EXPECT_EQ(run->Spoints, 1) << "once, though the head has more than one collider";
  EXPECT_TRUE(am->PointAs->isPlaying());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // accepts whichever of the four pickup clips was played.
  EXPECT_EQ(am->PointAs->clip.name.rfind("pickup_", 0), 0u) << am->PointAs->clip.name;
}

TEST_F(EggsAndScent, AScentPointHidesAsSoonAsTheScentViewGoesOff) {
  auto* p = thing<game::SPoint>("Point");
  head->toggle = true;
  head->On = true;
  run_for(0.3);
  ASSERT_TRUE(p->shown());
  head->On = false;
  frames(1);
  EXPECT_FALSE(p->shown()) << "the frame check, not the quarter-second pass";
}

TEST_F(EggsAndScent, AFaintPointHidesWhenControlIsLetGoAndGoesWhenTouchedEvenHidden) {
  auto* p = thing<game::SPoint1>("Faint");
  eng::Ref<eng::GameObject> alive = &p->game_object();
  head->toggle = true;
  head->On = true;
  head->moo = true;
  run_for(0.3);
  ASSERT_TRUE(p->shown());
  auto& input = eng::Input::of(e);
  // Control has to be seen down for a frame before it is let go, because it is the release that
  // hides the point.
  input.feed_key(eng::Key::LCtrl, true);
  frames(1);
  input.feed_key(eng::Key::LCtrl, false);
  frames(1);
  EXPECT_FALSE(p->shown()) << "hidden in the frame Control went up";
  // On is still true, so letting go hides the point just until the next pass.
  run_for(0.3);
  EXPECT_TRUE(p->shown()) << "shown again by the next pass";

  // With both flags off the point is hidden before the head reaches it. Unlike a plain scent
  // point, it still goes when touched.
  head->On = false;
  head->moo = false;
  frames(1);
  ASSERT_FALSE(p->shown());
  onto(&p->game_object(), head_go);
  frames(2);
  EXPECT_FALSE(alive);
  EXPECT_EQ(run->Spoints, 0) << "no score for a faint point";
}

// A pass that finds nothing changed leaves the marker alone; whatever else switches the
// marker, its picture or the point itself, the next pass puts it right again.
TEST_F(EggsAndScent, TheQuarterSecondPassPutsRightWhatElseSwitched) {
  auto* p = thing<game::SPoint>("Point");
  eng::GameObject* marker = p->sp.get();
  head->toggle = true;
  head->On = false;
  // 0.6 seconds covers at least two passes, so one of them finds nothing to change.
  run_for(0.6);
  ASSERT_FALSE(p->shown());

  marker->set_active(true);
  run_for(0.3);
  EXPECT_FALSE(p->shown()) << "shown from outside while the view is off";

  head->On = true;
  run_for(0.3);
  ASSERT_TRUE(p->shown());
  p->sps->set_enabled(false);
  run_for(0.3);
  EXPECT_TRUE(p->sps->enabled()) << "its picture switched off from outside";
  // The pass cannot depend on the component being enabled, since it is what switches the component
  // on again.
  p->set_enabled(false);
  run_for(0.3);
  EXPECT_TRUE(p->enabled()) << "the point itself switched off from outside";

  // An empty string means that the assignment was accepted. The path is made of the object names
  // given in thing.
  EXPECT_EQ(eng::apply_assignment(e, "/Point/Marker.active=false"), "");
  run_for(0.3);
  EXPECT_TRUE(p->shown()) << "an assignment from outside, as a script makes";

  e.destroy(marker);
  run_for(0.3);
  EXPECT_FALSE(p->enabled()) << "its marker gone, nothing is shown, and it needs no tick";
}

}  // namespace
