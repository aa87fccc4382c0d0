// Semantics of routines: first step at once, waits, time scale, stopping, and routines
// that deactivate, destroy or stop their own object in the middle of a step.
#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

#include "platform/core/engine.h"

using eng::Engine;
using eng::GameObject;
using eng::Routine;

namespace {

struct Runner : eng::Component {
  ENG_COMPONENT(Runner)
 public:
  // Kept outside the component so it can be read after the component is freed.
  std::vector<std::string>& log = *(new_log());
  static std::vector<std::string>* new_log() {
    static std::vector<std::string> l;
    l.clear();
    return &l;
  }
  enum class Mode { Plain, Deactivate, Destroy, StopSelf, StartAnother, Throw };
  Mode mode = Mode::Plain;

  Routine Ticker(std::string name, double wait) {
    log.push_back(name + ":0");
    for (int i = 1;; ++i) {
      co_await eng::seconds(wait);
      log.push_back(name + ":" + std::to_string(i));
    }
  }
  Routine Frames(std::string name) {
    for (int i = 0;; ++i) {
      co_await eng::next_frame();
      log.push_back(name + "@" + std::to_string(engine().frame()));
    }
  }
  Routine Once() {
    log.push_back("once");
    co_return;
  }
  // Starts another routine inside its own first step.
  Routine Nest() {
    start_routine("kid", Frames("kid"));
    for (;;) {
      co_await eng::next_frame();
      log.push_back("nest@" + std::to_string(engine().frame()));
    }
  }
  // From its first resume on, starts "kid" in a step of step 4.
  Routine Spawner() {
    for (bool started = false;; started = true) {
      co_await eng::next_frame();
      log.push_back("s@" + std::to_string(engine().frame()));
      if (!started) start_routine("kid", Frames("kid"));
    }
  }
  // A routine started by the frame tick of this frame, before step 4.
  int64_t start_in_update_at = -1;
  void update() override {
    if (engine().frame() == start_in_update_at) start_routine("u", Ticker("u", 0));
  }
  Routine Rude() {
    co_await eng::next_frame();
    log.push_back("before");
    switch (mode) {
      case Mode::Deactivate:
        game_object().set_active(false);
        break;
      case Mode::Destroy:
        engine().destroy(game_object_ptr());
        break;
      case Mode::StopSelf:
        stop_routine("rude");
        break;
      case Mode::StartAnother:
        start_routine("child", Once());
        break;
      case Mode::Throw:
        throw std::runtime_error("boom");
      case Mode::Plain:
        break;
    }
    log.push_back("after");  // the rest of the step still runs
    co_await eng::next_frame();
    log.push_back("resumed");
  }
};

struct Routines : ::testing::Test {
  Engine e;
  GameObject* g = nullptr;
  Runner* r = nullptr;
  void SetUp() override {
    g = e.create_object("R");
    r = g->add_component<Runner>();
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) e.step(dt);
  }
  using Log = std::vector<std::string>;
};

TEST_F(Routines, FirstStepRunsAtOnceThenWaitsGameTime) {
  r->start_routine("t", r->Ticker("t", 0.25));
  EXPECT_EQ(r->log, (Log{"t:0"}));
  frames(2);  // 0.2 s
  EXPECT_EQ(r->log, (Log{"t:0"}));
  frames(1);  // 0.3 s
  EXPECT_EQ(r->log, (Log{"t:0", "t:1"}));
  frames(2);  // 0.5 s: the next wait counts from the resume at 0.3
  EXPECT_EQ(r->log.size(), 2u);
  frames(1);
  EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(Routines, WaitEndsOnTheFrameItRunsOutDespiteFloatSums) {
  r->start_routine("t", r->Ticker("t", 0.5));
  frames(29, 1.f / 60);
  EXPECT_EQ(r->log.size(), 1u);
  frames(1, 1.f / 60);
  EXPECT_EQ(r->log.size(), 2u) << "30 frames of 1/60 s are half a second";
}

TEST_F(Routines, TimeScaleZeroFreezesSecondsButNotFrames) {
  r->start_routine("t", r->Ticker("t", 0.1));
  r->start_routine("f", r->Frames("f"));
  e.set_time_scale(0);
  frames(3);
  EXPECT_EQ(r->log, (Log{"t:0", "f@1", "f@2", "f@3"}));
  e.set_time_scale(1);
  frames(1);
  EXPECT_EQ(r->log, (Log{"t:0", "f@1", "f@2", "f@3", "t:1", "f@4"}));
}

TEST_F(Routines, StopByNameStopsEveryInstanceOfThatName) {
  r->start_routine("a", r->Ticker("a1", 0.1));
  r->start_routine("a", r->Ticker("a2", 0.1));
  r->start_routine("b", r->Ticker("b", 0.1));
  EXPECT_TRUE(r->routine_running("a"));
  r->stop_routine("a");
  EXPECT_FALSE(r->routine_running("a"));
  frames(1);
  EXPECT_EQ(r->log, (Log{"a1:0", "a2:0", "b:0", "b:1"}));
}

TEST_F(Routines, ResumeInTheOrderStarted) {
  r->start_routine("x", r->Ticker("x", 0.3));
  r->start_routine("y", r->Ticker("y", 0.1));
  frames(3);
  // At 0.3 s both are due: y (started second) has resumed three times, x once.
  EXPECT_EQ(r->log, (Log{"x:0", "y:0", "y:1", "y:2", "x:1", "y:3"}));
}

TEST_F(Routines, DeactivationEndsRoutinesDisablingDoesNot) {
  r->start_routine("t", r->Ticker("t", 0.1));
  r->set_enabled(false);
  frames(1);
  EXPECT_EQ(r->log.size(), 2u) << "a disabled component's routines go on";
  g->set_active(false);
  g->set_active(true);
  frames(3);
  EXPECT_EQ(r->log.size(), 2u) << "deactivating the object ended them";
  EXPECT_FALSE(r->routine_running("t"));
}

TEST_F(Routines, StartingOnAnInactiveObjectDoesNothing) {
  g->set_active(false);
  r->start_routine("t", r->Ticker("t", 0.1));
  EXPECT_TRUE(r->log.empty());
  EXPECT_FALSE(r->routine_running("t"));
}

TEST_F(Routines, AFinishedRoutineIsNoLongerRunning) {
  r->start_routine("once", r->Once());
  EXPECT_EQ(r->log, (Log{"once"}));
  EXPECT_FALSE(r->routine_running("once"));
  frames(1);
  EXPECT_EQ(e.routine_count(), 0u);
}

// Whatever each waits for, and however it was started, the due ones resume in start order.
TEST_F(Routines, DueRoutinesOfEveryKindResumeInStartOrder) {
  r->start_routine("a", r->Ticker("a", 0.1));
  r->start_routine("n", r->Nest());  // starts "kid" before its own first wait
  r->start_routine("f", r->Frames("f"));
  r->start_routine("b", r->Ticker("b", 0.05));
  frames(1);
  EXPECT_EQ(r->log, (Log{"a:0", "b:0", "a:1", "nest@1", "kid@1", "f@1", "b:1"}));
}

// Waits far longer than others end on their own frames too; those ending on one frame
// resume in start order, and one stopped during a long wait never resumes.
TEST_F(Routines, LongAndShortWaitsEndingTogetherResumeInStartOrder) {
  r->start_routine("long", r->Ticker("long", 3.0));
  r->start_routine("mid", r->Ticker("mid", 1.5));
  r->start_routine("short", r->Ticker("short", 0.5));
  frames(29);
  EXPECT_EQ(r->log, (Log{"long:0", "mid:0", "short:0", "short:1", "short:2", "mid:1", "short:3",
                         "short:4", "short:5"}));
  frames(1);  // 3 s
  EXPECT_EQ(r->log.back(), "short:6");
  EXPECT_EQ(r->log.size(), 12u);
  EXPECT_EQ(r->log[9], "long:1");
  EXPECT_EQ(r->log[10], "mid:2");
  r->stop_routine("long");
  frames(31);  // 6.1 s
  EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "long:2"), 0);
  EXPECT_EQ(r->log.back(), "short:12");
  EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "mid:4"), 1);
}

TEST_F(Routines, StartedInAnUpdateFirstResumesInTheNextFrame) {
  r->start_routine("f", r->Frames("f"));
  r->start_in_update_at = 2;
  frames(3);
  // "u" waits 0 s from frame 2's update: not resumed in frame 2's step 4, but in frame 3,
  // after the older "f".
  EXPECT_EQ(r->log, (Log{"f@1", "u:0", "f@2", "f@3", "u:1"}));
}

TEST_F(Routines, StoppedWhileWaitingTheOthersKeepTheirTimes) {
  r->start_routine("x", r->Ticker("x", 0.3));
  r->start_routine("y", r->Ticker("y", 0.1));
  r->start_routine("z", r->Ticker("z", 0.2));
  frames(1);
  r->stop_routine("y");
  frames(2);
  EXPECT_EQ(r->log, (Log{"x:0", "y:0", "z:0", "y:1", "z:1", "x:1"}));
  frames(1);
  EXPECT_EQ(r->log.back(), "z:2");
  frames(2);  // at 0.6 s both are due again, and resume in start order
  EXPECT_EQ(r->log, (Log{"x:0", "y:0", "z:0", "y:1", "z:1", "x:1", "z:2", "x:2", "z:3"}));
}

TEST_F(Routines, ThoseNotReachedInAFailedFrameResumeInTheNext) {
  r->mode = Runner::Mode::Throw;
  r->start_routine("rude", r->Rude());
  r->start_routine("f", r->Frames("f"));
  r->start_routine("t", r->Ticker("t", 0.1));
  EXPECT_THROW(e.step(0.1f), eng::RoutineError);
  EXPECT_EQ(r->log, (Log{"t:0", "before"}));
  frames(1);
  EXPECT_EQ(r->log, (Log{"t:0", "before", "f@2", "t:1"}));
}

TEST_F(Routines, AfterAFailedFrameTheNextResumesInStartOrder) {
  r->start_routine("s", r->Spawner());  // starts "kid" before the failure, which waits
  r->mode = Runner::Mode::Throw;
  r->start_routine("rude", r->Rude());
  r->start_routine("f", r->Frames("f"));
  EXPECT_THROW(e.step(0.1f), eng::RoutineError);
  EXPECT_EQ(r->log, (Log{"s@1", "before"}));
  // "kid" began to wait first, but it was started last.
  frames(2);
  EXPECT_EQ(r->log, (Log{"s@1", "before", "s@2", "f@2", "kid@2", "s@3", "f@3", "kid@3"}));
}

struct MidStep {
  Runner::Mode mode;
  std::vector<std::string> log;
  bool object_alive;
};

const char* mode_name(Runner::Mode m) {
  static const char* const kNames[] = {"Plain",    "Deactivate",   "Destroy",
                                       "StopSelf", "StartAnother", "Throw"};
  return kNames[static_cast<int>(m)];
}

void PrintTo(const MidStep& c, std::ostream* os) { *os << mode_name(c.mode); }

class RoutineMidStep : public Routines, public ::testing::WithParamInterface<MidStep> {};

// The step that deactivates, destroys or stops its own routine finishes, and the frame is
// never resumed again (the sanitizers catch a resumed or freed running frame).
TEST_P(RoutineMidStep, FinishesTheStepAndNeverResumes) {
  const MidStep& c = GetParam();
  r->mode = c.mode;
  eng::Ref<GameObject> ref(g);
  r->start_routine("rude", r->Rude());
  std::vector<std::string>& log = r->log;
  frames(4);
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(static_cast<bool>(ref), c.object_alive);
}

std::string MidStepName(const ::testing::TestParamInfo<MidStep>& info) {
  return mode_name(info.param.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineMidStep,
    ::testing::Values(
        MidStep{Runner::Mode::Plain, {"before", "after", "resumed"}, true},
        MidStep{Runner::Mode::Deactivate, {"before", "after"}, true},
        MidStep{Runner::Mode::Destroy, {"before", "after"}, false},
        MidStep{Runner::Mode::StopSelf, {"before", "after"}, true},
        MidStep{Runner::Mode::StartAnother, {"before", "once", "after", "resumed"}, true}),
    MidStepName);

TEST_F(Routines, AnEscapingExceptionFailsTheFrame) {
  r->mode = Runner::Mode::Throw;
  r->start_routine("rude", r->Rude());
  EXPECT_THROW(e.step(0.1f), eng::RoutineError);
  EXPECT_FALSE(r->routine_running("rude"));
}

TEST(Random, RangeIsHalfOpenAndSeeded) {
  Engine a(Engine::Config{".", "", 7});
  std::vector<int> first;
  bool seen_lo = false, seen_hi = false;
  for (int i = 0; i < 2000; ++i) {
    int v = a.random_range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen_lo |= v == 0;
    seen_hi |= v == 3;
    if (i < 20) first.push_back(v);
  }
  EXPECT_TRUE(seen_lo && seen_hi);
  EXPECT_EQ(a.random_range(5, 5), 5);
  EXPECT_EQ(a.random_range(5, 2), 5);
  EXPECT_EQ(a.random_range(-3, -2), -3);
  Engine b(Engine::Config{".", "", 7});
  std::vector<int> again;
  for (int i = 0; i < 20; ++i) again.push_back(b.random_range(0, 4));
  EXPECT_EQ(first, again) << "the same seed gives the same draws";
}

}  // namespace
