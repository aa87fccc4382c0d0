// The head's frame tick where its order changes results, its meters over time, the hit
// cool-down, the bite latch and the drink.
#include <gtest/gtest.h>

#include "snake_fixture.h"

using snake_test::SnakeWorld;

namespace {

using Head = SnakeWorld;

// The glide falls from 10 to 0 in one second, an average of 5, hence 5 units. The crawl then adds
// 10 units in a second along +y although the joystick points down and to the right.
TEST_F(Head, EntranceGlideThenCrawlStraightAhead) {
  frames(1);
  EXPECT_TRUE(head->weewoo);
  settle();
  EXPECT_FALSE(head->weewoo);
  float glided = pos().y;
  EXPECT_NEAR(glided, 5.f, 0.3f) << "the entrance glide decays from 10 to 0 in one second";
  joy->script_hold(0.3f, -0.8f);  // any direction: the head crawls along its own facing
  run_for(1.0);
  EXPECT_NEAR(pos().y - glided, 10.f, 0.3f);
  EXPECT_NEAR(pos().x, 0.f, 1e-3f);
  EXPECT_TRUE(head->moving);
}

// Turning runs at 90 degrees a second, left counting up: one second left gives 90, both markers
// hold it there, and half a second right brings it back to 45.
TEST_F(Head, TurnsWhileTheMarkersAreActive) {
  settle();
  lgo->set_active(true);
  run_for(1.0);
  EXPECT_NEAR(head_go->euler_angles().z, 90.f, 1.f);
  rgo->set_active(true);
  run_for(1.0);
  EXPECT_NEAR(head_go->euler_angles().z, 90.f, 1.f) << "both held cancel out";
  lgo->set_active(false);
  run_for(0.5);
  EXPECT_NEAR(head_go->euler_angles().z, 45.f, 1.f);
}

TEST_F(Head, ExhaustedCrawlAtThree) {
  settle();
  head->energy = 0;
  joy->script_hold(0, 1);
  frames(2);
  // The distance is measured because fSpeed cannot show the slow crawl: by the end of the frame it
  // is back at overallSpeed.
  float y0 = pos().y;
  run_for(1.0);
  EXPECT_NEAR(pos().y - y0, 3.f, 0.1f);
  EXPECT_EQ(head->fSpeed, head->overallSpeed) << "restored after the move, overwritten next frame";
}

TEST_F(Head, CoastsAboutFiveUnitsAfterRelease) {
  settle();
  joy->script_hold(0, 1);
  run_for(1.0);
  joy->script_release();
  frames(1);
  float y0 = pos().y;
  run_for(2.0);
  EXPECT_NEAR(pos().y - y0, 5.f, 0.3f);
  EXPECT_LE(head->fSpeed, 0.f);
}

TEST_F(Head, SprintLastsThreeSecondsAndIsChargedOnceOnRelease) {
  settle();
  head->energy = 50;
  joy->script_hold(0, 1);
  joySpr->script_hold(1, 0);
  frames(2);
  EXPECT_TRUE(head->sprint);
  EXPECT_EQ(head->fSpeed, 15.f);
  run_for(3.0);
  EXPECT_FALSE(head->sprint);
  EXPECT_EQ(head->fSpeed, 10.f);
  EXPECT_EQ(head->spawnSpr, 1) << "the latch holds while the joystick stays deflected";
  run_for(7.0);
  // Energy also drains by itself, 1 every 5 seconds (see MetersFromFull), so it is read right
  // before the release; only the sprint's 5 then lies between the two values.
  float before = head->energy;
  joySpr->script_release();
  frames(1);
  EXPECT_FLOAT_EQ(head->energy, before - 5);
  EXPECT_EQ(head->spawnSpr, 0);
  frames(10);
  EXPECT_FLOAT_EQ(head->energy, before - 5) << "charged once";
}

TEST_F(Head, SprintReleasedAtZeroEnergyKeepsTheLatch) {
  settle();
  joySpr->script_hold(0, 1);
  frames(2);
  // The charge is put off, not dropped: at zero energy the latch stays at 1, and the first frame
  // with energy again takes 5 from 100 and clears it.
  head->energy = 0;
  joySpr->script_release();
  frames(2);
  EXPECT_EQ(head->spawnSpr, 1);
  EXPECT_EQ(head->energy, 0.f);
  head->energy = 100;  // after a night
  frames(1);
  EXPECT_EQ(head->spawnSpr, 0);
  EXPECT_FLOAT_EQ(head->energy, 95);
}

TEST_F(Head, PausedHeadFollowsTheTurnFlagsButDoesNotMove) {
  settle();
  pause->paused = true;
  joy->script_hold(0, 1);
  lgo->set_active(true);
  float y0 = pos().y;
  run_for(1.0);
  EXPECT_TRUE(head->LTurn);
  EXPECT_EQ(pos().y, y0);
  EXPECT_NEAR(head_go->euler_angles().z, 0.f, 1e-3f);
}

// Energy takes 100 steps, the first at once and then one every 5 seconds, so the last comes at 99
// x 5 = 495. Hunger and thirst step every 10 seconds: at 494.9 they have stepped 50 times, and
// their last step falls at 990.
TEST_F(Head, MetersFromFull) {
  struct Sample {
    double at;
    float hunger, thirst, energy;
  };
  // Each drain's first step comes with the first frame; a few frames of slack either way.
  const Sample samples[] = {
      {494.9, 50, 50, 1}, {495.1, 50, 50, 0}, {989.9, 1, 1, 0}, {990.1, 0, 0, 0}};
  double t = 0;
  for (const Sample& s : samples) {
    run_for(s.at - t);
    t = s.at;
    EXPECT_FLOAT_EQ(head->hunger, s.hunger) << "at " << s.at;
    EXPECT_FLOAT_EQ(head->thirst, s.thirst) << "at " << s.at;
    EXPECT_FLOAT_EQ(head->energy, s.energy) << "at " << s.at;
  }
  // Starvation from the frame after hunger and thirst ran out (990 s): 1 at once, then 1
  // every 2 seconds; health 100 lasts 100 steps, the last 198 s after the first.
  EXPECT_TRUE(head->dye);
  EXPECT_FALSE(head->Dead);
  // At 1187.95 seconds 99 starvation steps are done, the latest at 1186, and health is 1; the
  // hundredth, at 1188, falls within the 0.2 seconds after that.
  run_for(990.0 + 197.95 - t);
  EXPECT_FALSE(head->Dead);
  EXPECT_FLOAT_EQ(head->health, 1);
  run_for(0.2);
  EXPECT_TRUE(head->Dead);
}

TEST_F(Head, EatingStopsStarvation) {
  settle();
  head->hunger = 0;
  frames(1);
  EXPECT_TRUE(head->dye);
  EXPECT_FLOAT_EQ(head->health, 99);
  head->hunger = 20;
  frames(2);
  EXPECT_FALSE(head->dye);
  EXPECT_EQ(head->hungint, 0);
  // At a step every 2 seconds, starvation still running would have cost at least 2 more health by
  // now.
  run_for(5);
  EXPECT_FLOAT_EQ(head->health, 99);
}

TEST_F(Head, HitCoolDownDropsASecondHitWithinHalfASecond) {
  settle();
  head->TakingDamage = true;
  frames(1);
  EXPECT_FLOAT_EQ(head->health, 95);
  // Feedback requests are taken by a poll, so after one frame this one may still be waiting or
  // already be picked up; either passes.
  EXPECT_TRUE(game::test::tt->m2 || game::test::tt->spawn2 == 1) << "the shake is requested";
  run_for(0.3);
  // This is 0.3 seconds after the first hit, inside the half second; the next wait ends at 0.6,
  // when the cool-down has cleared the flag.
  head->TakingDamage = true;  // a second boar hit
  run_for(0.3);
  EXPECT_FLOAT_EQ(head->health, 95);
  EXPECT_FALSE(head->TakingDamage) << "cleared at the end of the cool-down, hit and all";
  head->TakingDamage = true;
  frames(1);
  EXPECT_FLOAT_EQ(head->health, 90);
}

TEST_F(Head, HealthIsNotClampedAndDeathFollows) {
  settle();
  head->health = 3;
  head->TakingDamage = true;
  frames(1);
  EXPECT_FLOAT_EQ(head->health, -2);
  frames(1);
  EXPECT_TRUE(head->Dead);
}

TEST_F(Head, BiteWithEnergyLungesAboutSixUnits) {
  settle();
  float e0 = head->energy;
  float y0 = pos().y;
  bb->set_enabled(true);  // the bite button
  EXPECT_TRUE(head->MBite);
  frames(1);
  EXPECT_EQ(head->BiteSpawn, 1);
  EXPECT_FALSE(bb->enabled()) << "re-armed for the next press";
  EXPECT_FLOAT_EQ(head->energy, e0 - 5);
  int n = 0;
  // The bound of 60 frames ends the loop even if the lunge never stops; the expected 0.2 seconds
  // are 12 frames.
  while (head->weewoo && n < 60) {
    frames(1);
    ++n;
  }
  EXPECT_NEAR(n * kDt, 0.2, 1.5 * kDt);
  EXPECT_NEAR(pos().y - y0, 5.8f, 0.3f) << "joystick released: the lunge decays as it goes";
  EXPECT_FALSE(head->MBite);
  EXPECT_EQ(head->BiteSpawn, 0);
  EXPECT_FALSE(head->weewoo);
}

TEST_F(Head, BiteWithoutEnergyStrikesInPlaceForTwoSeconds) {
  settle();
  head->energy = 0;
  float y0 = pos().y;
  bb->set_enabled(true);
  frames(1);
  EXPECT_EQ(head->BiteSpawn, 1);
  run_for(1.9);
  EXPECT_TRUE(head->MBite);
  EXPECT_EQ(head->BiteSpawn, 1);
  run_for(0.2);
  EXPECT_FALSE(head->MBite);
  frames(1);
  EXPECT_EQ(head->BiteSpawn, 0);
  EXPECT_FLOAT_EQ(pos().y, y0);
}

TEST_F(Head, BiteWhileHeldCostsNothingAndDoesNotMove) {
  settle();
  head->biting = true;
  float e0 = head->energy, y0 = pos().y;
  bb->set_enabled(true);
  run_for(0.5);
  EXPECT_FLOAT_EQ(head->energy, e0);
  EXPECT_FLOAT_EQ(pos().y, y0);
}

TEST_F(Head, DrinkAddsFiftyOverTwoSecondsAndRecordsIt) {
  settle();
  head->thirst = 40;
  head->CanDrink = true;
  run->current = 7;
  bb2->set_enabled(true);  // interact
  frames(1);
  EXPECT_TRUE(head->Drinking);
  EXPECT_FLOAT_EQ(head->thirst, 65);
  // Off and on again makes a real second press; if it started another drink, thirst would end
  // above 90.
  bb2->set_enabled(false);
  bb2->set_enabled(true);  // a second press during the drink starts nothing
  run_for(2.1);
  EXPECT_FALSE(head->Drinking);
  EXPECT_FLOAT_EQ(head->thirst, 90);
  EXPECT_EQ(run->Daystuff[7], game::kDrink);
  EXPECT_EQ(head->IntSpawn, 0);
  EXPECT_FALSE(bb2->enabled());
}

TEST_F(Head, DrinkFromNinetyEndsAtAHundred) {
  settle();
  // Two portions of 25 would reach 140; the meter has to stop at 100.
  head->thirst = 90;
  head->CanDrink = true;
  bb2->set_enabled(true);
  run_for(2.2);
  EXPECT_FLOAT_EQ(head->thirst, 100);
  EXPECT_EQ(run->Daystuff[0], game::kDrink);
}

struct BandCase {
  const char* name;
  float cEnergy;
  std::vector<float> energies;  // one per pass
  int advanced;
  float cEnergy_after;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class Costink : public SnakeWorld, public ::testing::WithParamInterface<BandCase> {};

TEST_P(Costink, CountsTheBandOnce) {
  const BandCase& c = GetParam();
  settle();
  run->cEnergy = c.cEnergy;
  int start = run->current;
  for (float en : c.energies) {
    head->energy = en;
    // The run's own periodic passes must not be counted as well, so its routines are stopped
    // before each pass started by hand.
    game::CoStuff::cs->stop_all_routines();
    run->start_routine("Costink", run->Costink());  // one pass, at once
  }
  EXPECT_EQ(run->current - start, c.advanced);
  EXPECT_FLOAT_EQ(run->cEnergy, c.cEnergy_after);
}

// A pass counts when energy has fallen into a lower band, and stores that band's upper edge, a
// value ending in 9: 65 gives 69, 0.5 gives 9, 79 gives 79. A drop through several bands, as from
// 95 to 65, still counts once. 89.5 is above the first edge, 0 is in no band, and 0.1 is still in
// the band of 9, so these count nothing.
INSTANTIATE_TEST_SUITE_P(Bands, Costink,
                         ::testing::Values(BandCase{"From100To89", 100, {89}, 1, 89},
                                           BandCase{"From100To89_5", 100, {89.5f}, 0, 100},
                                           BandCase{"From100Via95To65", 100, {95, 65}, 1, 69},
                                           BandCase{"From100To0", 100, {0}, 0, 100},
                                           BandCase{"From100To0_5", 100, {0.5f}, 1, 9},
                                           BandCase{"From89Via79_9To79", 89, {89, 79.9f, 79}, 1, 79},
                                           BandCase{"From9To0_1", 9, {9, 0.1f}, 0, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnakeWorld, CostinkFreezesWhileEndIsSetAndRunsEveryHalfSecond) {
  settle();
  run->End = true;
  head->energy = 50;
  run_for(1.0);
  EXPECT_EQ(run->current, 0);
  run->End = false;
  // 0.6 seconds hold one half-second pass; energy 50 lies in the band whose edge is 59.
  run_for(0.6);
  EXPECT_EQ(run->current, 1);
  EXPECT_FLOAT_EQ(run->cEnergy, 59);
}

TEST_F(SnakeWorld, EventsPastTheEndOfTheTimelineGoToTheLastSlot) {
  // 250 is beyond the 200 slots: the event must land in slot 199 and the vector must not grow.
  run->current = 250;
  run->write_event(game::kMouse);
  EXPECT_EQ(run->Daystuff[199], game::kMouse);
  EXPECT_EQ(run->Daystuff.size(), 200u);
}

}  // namespace
