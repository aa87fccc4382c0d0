// The lifecycle contract of components and the order of one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/state.h"
#include "probe.h"

using eng::Engine;
using eng::GameObject;
using test_support::calls;
using test_support::Probe;
using Calls = std::vector<std::string>;

namespace {

struct Lifecycle : ::testing::Test {
  Engine e;
  void SetUp() override { calls().clear(); }
  Probe* probe(GameObject* g, const std::string& label) {
    auto* p = g->add_component<Probe>();
    p->label = label;
    // Calls made while adding carry the default label; give them this one.
    for (auto& c : calls())
      if (c.rfind("p.", 0) == 0) c = label + c.substr(1);
    return p;
  }
};

TEST_F(Lifecycle, CreatedActive) {
  GameObject* g = e.create_object("A");
  Probe* p = g->add_component<Probe>();
  p->label = "a";  // awake already ran under the default label
  e.step(0.1f);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"p.awake", "p.enable", "a.start", "a.update", "a.update"}));
}

TEST_F(Lifecycle, CreatedInactiveThenActivated) {
  GameObject* g = e.create_object("A");
  g->set_active(false);
  probe(g, "a");
  e.step(0.1f);
  EXPECT_TRUE(calls().empty()) << "nothing reaches a component of an inactive object";
  g->set_active(true);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"a.awake", "a.enable", "a.start", "a.update"}));
}

TEST_F(Lifecycle, ChildOfInactiveParentWakesWithIt) {
  GameObject* root = e.create_object("R");
  root->set_active(false);
  GameObject* child = e.create_object("C", root);
  probe(root, "r");
  probe(child, "c");
  EXPECT_FALSE(child->active_in_hierarchy());
  root->set_active(true);
  EXPECT_EQ(calls(), (Calls{"r.awake", "r.enable", "c.awake", "c.enable"}));
}

TEST_F(Lifecycle, DisabledAndReEnabled) {
  GameObject* g = e.create_object("A");
  calls().clear();
  Probe* p = g->add_component<Probe>();
  e.step(0.1f);
  p->set_enabled(false);
  e.step(0.1f);  // no update while disabled
  p->set_enabled(true);
  e.step(0.1f);  // start does not run twice
  EXPECT_EQ(calls(), (Calls{"p.awake", "p.enable", "p.start", "p.update", "p.disable", "p.enable",
                            "p.update"}));
}

TEST_F(Lifecycle, DisabledBeforeFirstFrameStartsLater) {
  GameObject* g = e.create_object("A");
  Probe* p = probe(g, "a");
  p->set_enabled(false);
  e.step(0.1f);
  p->set_enabled(true);
  e.step(0.1f);
  EXPECT_EQ(calls(),
            (Calls{"a.awake", "a.enable", "a.disable", "a.enable", "a.start", "a.update"}));
}

TEST_F(Lifecycle, DestroyedWhileEnabled) {
  GameObject* g = e.create_object("A");
  GameObject* c = e.create_object("C", g);
  probe(g, "a");
  probe(c, "c");
  e.step(0.1f);
  calls().clear();
  eng::Ref<GameObject> rg(g), rc(c);
  e.destroy(g);
  EXPECT_FALSE(rg) << "references test empty at once";
  EXPECT_FALSE(rc) << "children go with their parent";
  EXPECT_EQ(calls(), (Calls{"a.disable", "c.disable", "a.destroy", "c.destroy"}));
  e.step(0.1f);
  EXPECT_EQ(calls().size(), 4u) << "no update after destroy";
  EXPECT_TRUE(e.roots().empty());
}

TEST_F(Lifecycle, DestroyAfterDelayUsesGameTime) {
  GameObject* g = e.create_object("A");
  eng::Ref<GameObject> r(g);
  e.destroy(g, 0.25f);
  e.step(0.1f);
  e.step(0.1f);
  EXPECT_TRUE(r);
  e.set_time_scale(0);
  e.step(0.1f);
  EXPECT_TRUE(r) << "a delay does not run out while time is frozen";
  e.set_time_scale(1);
  e.step(0.1f);
  EXPECT_FALSE(r);
}

TEST_F(Lifecycle, DestroyingASingleComponent) {
  GameObject* g = e.create_object("A");
  Probe* a = probe(g, "a");
  probe(g, "b");
  e.step(0.1f);
  calls().clear();
  eng::Ref<Probe> ra(a);
  e.destroy(a);
  EXPECT_FALSE(ra);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"a.disable", "a.destroy", "b.update"}));
  EXPECT_EQ(g->components().size(), 1u);
}

// Components update in creation order, and every start of a frame runs before any
// update of that frame.
TEST_F(Lifecycle, FrameOrderOfStartsAndUpdates) {
  GameObject* g = e.create_object("A");
  probe(g, "a");
  e.step(0.1f);
  GameObject* h = e.create_object("B");
  probe(h, "b");
  probe(g, "c");
  calls().clear();
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"b.start", "c.start", "a.update", "b.update", "c.update"}));
}

// An update that changes another component in the middle of the frame's pass: what it
// does to a later one shows in this pass, to an earlier one from the next.
struct Meddler : eng::Component {
  ENG_COMPONENT(Meddler)
  std::function<void()> act;
  void update() override {
    calls().push_back("m.update");
    if (act) std::exchange(act, nullptr)();
  }
};

struct ChangeInPass {
  const char* what;
  std::function<void(Engine&, Probe* earlier, Probe* later)> act;
  Calls this_frame;  // after the meddler's own update
  Calls next_frame;
};

class ChangedInThePass : public ::testing::TestWithParam<ChangeInPass> {};

TEST_P(ChangedInThePass, TakesEffectFromTheNextComponentOn) {
  Engine e;
  calls().clear();
  auto make = [&](const char* label) {
    auto* p = e.create_object(label)->add_component<Probe>();
    p->label = label;
    return p;
  };
  Probe* a = make("a");
  auto* m = e.create_object("M")->add_component<Meddler>();
  Probe* b = make("b");
  Probe* off = make("off");  // started, then disabled before the pass
  e.step(0.1f);
  off->set_enabled(false);
  e.step(0.1f);
  calls().clear();
  m->act = [&] { GetParam().act(e, a, b); };
  e.step(0.1f);
  Calls want{"a.update", "m.update"};
  want.insert(want.end(), GetParam().this_frame.begin(), GetParam().this_frame.end());
  EXPECT_EQ(calls(), want) << GetParam().what;
  calls().clear();
  e.step(0.1f);
  EXPECT_EQ(calls(), GetParam().next_frame) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, ChangedInThePass,
    ::testing::Values(
        ChangeInPass{"a later one disabled",
                     [](Engine&, Probe*, Probe* b) { b->set_enabled(false); },
                     {"b.disable"},
                     {"a.update", "m.update"}},
        ChangeInPass{"a later object deactivated",
                     [](Engine&, Probe*, Probe* b) { b->game_object().set_active(false); },
                     {"b.disable"},
                     {"a.update", "m.update"}},
        ChangeInPass{"a later one destroyed",
                     [](Engine& e, Probe*, Probe* b) { e.destroy(b); },
                     {"b.disable", "b.destroy"},
                     {"a.update", "m.update"}},
        ChangeInPass{"a later object destroyed",
                     [](Engine& e, Probe*, Probe* b) { e.destroy(&b->game_object()); },
                     {"b.disable", "b.destroy"},
                     {"a.update", "m.update"}},
        ChangeInPass{"an earlier one disabled",
                     [](Engine&, Probe* a, Probe*) { a->set_enabled(false); },
                     {"a.disable", "b.update"},
                     {"m.update", "b.update"}},
        ChangeInPass{"a started one enabled again ticks in this pass",
                     [](Engine& e, Probe*, Probe*) {
                       e.find("/off")->get_component<Probe>()->set_enabled(true);
                     },
                     {"off.enable", "b.update", "off.update"},
                     {"a.update", "m.update", "b.update", "off.update"}},
        ChangeInPass{"a new one starts in the next frame",
                     [](Engine& e, Probe*, Probe*) {
                       e.create_object("n")->add_component<Probe>()->label = "n";
                     },
                     {"p.awake", "p.enable", "b.update"},
                     {"n.start", "a.update", "m.update", "b.update", "n.update"}},
        ChangeInPass{"a later object deactivated and activated again",
                     [](Engine&, Probe*, Probe* b) {
                       b->game_object().set_active(false);
                       b->game_object().set_active(true);
                     },
                     {"b.disable", "b.enable", "b.update"},
                     {"a.update", "m.update", "b.update"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Updaters of one type made one after another are walked by a loop made for that type.
// What an update changes in the middle of such a run shows as it does anywhere else.
struct Runner : eng::Component {
  ENG_COMPONENT(Runner)
  std::string label;
  std::function<void()> act;
  void update() override {
    calls().push_back(label + ".update");
    if (act) std::exchange(act, nullptr)();
  }
  void on_disable() override { calls().push_back(label + ".disable"); }
};

// A subclass that ticks its own way and does not name itself to the engine.
struct QuietRunner : Runner {
  void update() override { calls().push_back(label + ".quiet"); }
};

// "r3.update", "r4.update", ... for r3 up to r(to-1), labels of the same prefix.
Calls updates(const std::string& prefix, int from, int to) {
  Calls out;
  for (int i = from; i < to; ++i) out.push_back(prefix + std::to_string(i) + ".update");
  return out;
}

Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RunChange {
  const char* what;
  std::function<void(Engine&, std::vector<Runner*>& r)> act;  // run by r[2]
  Calls this_frame;  // after r[2]'s own update
  Calls next_frame;
};

class ChangedInARun : public ::testing::TestWithParam<RunChange> {};

Runner* add_runner(Engine& e, const std::string& label) {
  auto* r = e.create_object(label)->add_component<Runner>();
  r->label = label;
  return r;
}

// Enough of one type in a row to be walked as a run.
constexpr int kRun = static_cast<int>(eng::UpdateList::kRunMin) + 8;

TEST_P(ChangedInARun, TakesEffectFromTheNextComponentOn) {
  Engine e;
  calls().clear();
  std::vector<Runner*> r;
  for (int i = 0; i < kRun; ++i) r.push_back(add_runner(e, "r" + std::to_string(i)));
  // Another type after the run: updaters made after it begin a stretch of their own.
  e.create_object("M")->add_component<Meddler>();
  e.step(0.1f);
  r[kRun - 1]->set_enabled(false);  // started, then disabled before the pass
  e.step(0.1f);
  calls().clear();
  r[2]->act = [&] { GetParam().act(e, r); };
  e.step(0.1f);
  EXPECT_EQ(calls(), updates("r", 0, 3) + GetParam().this_frame) << GetParam().what;
  calls().clear();
  e.step(0.1f);
  EXPECT_EQ(calls(), GetParam().next_frame) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, ChangedInARun,
    ::testing::Values(
        RunChange{"a later one disabled",
                  [](Engine&, std::vector<Runner*>& r) { r[4]->set_enabled(false); },
                  Calls{"r4.disable", "r3.update"} + updates("r", 5, kRun - 1) + Calls{"m.update"},
                  updates("r", 0, 4) + updates("r", 5, kRun - 1) + Calls{"m.update"}},
        RunChange{"a later object destroyed",
                  [](Engine& e, std::vector<Runner*>& r) { e.destroy(&r[3]->game_object()); },
                  Calls{"r3.disable"} + updates("r", 4, kRun - 1) + Calls{"m.update"},
                  updates("r", 0, 3) + updates("r", 4, kRun - 1) + Calls{"m.update"}},
        RunChange{"an earlier one disabled",
                  [](Engine&, std::vector<Runner*>& r) { r[0]->set_enabled(false); },
                  Calls{"r0.disable"} + updates("r", 3, kRun - 1) + Calls{"m.update"},
                  updates("r", 1, kRun - 1) + Calls{"m.update"}},
        RunChange{"a started one enabled again ticks in this pass",
                  [](Engine&, std::vector<Runner*>& r) { r[kRun - 1]->set_enabled(true); },
                  updates("r", 3, kRun) + Calls{"m.update"},
                  updates("r", 0, kRun) + Calls{"m.update"}},
        RunChange{"new ones of the run's type, enough for a run of their own, start next frame",
                  [](Engine& e, std::vector<Runner*>&) {
                    for (int i = 0; i < kRun; ++i) add_runner(e, "n" + std::to_string(i));
                  },
                  updates("r", 3, kRun - 1) + Calls{"m.update"},
                  updates("r", 0, kRun - 1) + Calls{"m.update"} + updates("n", 0, kRun)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Lifecycle, ASubclassInARunTicksItsOwnUpdate) {
  for (int i = 0; i < kRun; ++i) add_runner(e, "a" + std::to_string(i));
  auto* q = e.create_object("q")->add_component<QuietRunner>();
  q->label = "q";
  for (int i = 0; i < kRun; ++i) add_runner(e, "b" + std::to_string(i));
  e.step(0.1f);
  EXPECT_EQ(calls(), updates("a", 0, kRun) + Calls{"q.quiet"} + updates("b", 0, kRun));
}

TEST_F(Lifecycle, APausedComponentPassesOverItsTicksOnly) {
  GameObject* g = e.create_object("G");
  Probe* p = probe(g, "p");
  p->pause_updates();  // before its start, which still runs
  calls().clear();
  e.step(0.1f);
  p->set_enabled(false);
  p->set_enabled(true);
  g->set_active(false);
  g->set_active(true);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"p.start", "p.disable", "p.enable", "p.disable", "p.enable"}));
  calls().clear();
  p->set_enabled(false);
  p->resume_updates();  // a disabled one stays idle
  e.step(0.1f);
  p->set_enabled(true);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"p.disable", "p.enable", "p.update"}));
  EXPECT_FALSE(p->updates_paused());
}

TEST_F(Lifecycle, PausedOrResumedInThePassTakesEffectFromTheNextComponentOn) {
  Probe* a = probe(e.create_object("A"), "a");
  auto* m = e.create_object("M")->add_component<Meddler>();
  Probe* b = probe(e.create_object("B"), "b");
  Probe* c = probe(e.create_object("C"), "c");
  b->pause_updates();
  e.step(0.1f);
  calls().clear();
  m->act = [&] {
    a->pause_updates();
    b->resume_updates();
    c->pause_updates();
  };
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"a.update", "m.update", "b.update"}));
  calls().clear();
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"m.update", "b.update"}));
}

// A type whose tick record says whether its update has work: a run of it calls only
// those whose record says so, and reads each record when its updater is reached, so a
// record an earlier tick of the pass changed counts in the same pass.
struct Recorded final : eng::Component {
  ENG_COMPONENT(Recorded)
  struct Record : eng::TickRecord {
    bool work = true;
  };
  std::unique_ptr<Record> record = std::make_unique<Record>();
  std::string label;
  std::function<void()> act;
  const void* tick_record() const override { return record.get(); }
  static bool tick_has_work(const Record& r) { return r.work; }
  void update() override {
    calls().push_back(label + ".update");
    if (act) std::exchange(act, nullptr)();
  }
};

TEST_F(Lifecycle, ARunOfATypeWithTickRecordsCallsThoseWithWork) {
  std::vector<Recorded*> r;
  for (int i = 0; i < kRun; ++i) {
    r.push_back(e.create_object("r")->add_component<Recorded>());
    r.back()->label = "r" + std::to_string(i);
  }
  e.step(0.1f);
  r[1]->record->work = false;
  r[5]->record->work = false;
  r[kRun - 1]->set_enabled(false);  // its record says work, but it does not tick
  r[2]->act = [&] {
    r[4]->record->work = false;
    r[5]->record->work = true;
  };
  calls().clear();
  e.step(0.1f);
  const Calls want = Calls{"r0.update"} + updates("r", 2, 4) + updates("r", 5, kRun - 1);
  EXPECT_EQ(calls(), want);
  calls().clear();
  e.step(0.1f);
  EXPECT_EQ(calls(), want);
}

// A type without a frame tick of its own is never called in step 3; a subclass that
// gives it one without naming itself to the engine ticks all the same.
struct Still : eng::Component {
  ENG_COMPONENT(Still)
};
struct StirredStill : Still {
  void update() override { calls().push_back("stirred.update"); }
};

TEST_F(Lifecycle, ASubclassGivingATicklessTypeATickTicks) {
  e.create_object("S")->add_component<Still>();
  e.create_object("T")->add_component<StirredStill>();
  e.step(0.1f);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"stirred.update", "stirred.update"}));
}

// What an update adds during the pass joins the list when the pass ends, also when an
// update throws; what is done to it meanwhile holds from its start on.
TEST_F(Lifecycle, WhatThePassAddsJoinsTheListWhenItEnds) {
  struct Case {
    const char* what;
    std::function<void(Engine&, Probe*)> meanwhile;
    bool throws;
    Calls next_frame;
  };
  const Case cases[] = {
      {"kept", [](Engine&, Probe*) {}, false, {"n.start", "m.update", "n.update"}},
      {"paused", [](Engine&, Probe* n) { n->pause_updates(); }, false, {"n.start", "m.update"}},
      {"disabled and enabled again",
       [](Engine&, Probe* n) {
         n->set_enabled(false);
         n->set_enabled(true);
       },
       false,
       {"n.start", "m.update", "n.update"}},
      {"disabled", [](Engine&, Probe* n) { n->set_enabled(false); }, false, {"m.update"}},
      {"destroyed", [](Engine& e, Probe* n) { e.destroy(n); }, false, {"m.update"}},
      {"the update then throws", [](Engine&, Probe*) {}, true, {"n.start", "m.update", "n.update"}},
  };
  for (const Case& k : cases) {
    Engine eng;
    auto* m = eng.create_object("M")->add_component<Meddler>();
    eng.step(0.1f);
    m->act = [&] {
      auto* n = eng.create_object("N")->add_component<Probe>();
      n->label = "n";
      k.meanwhile(eng, n);
      if (k.throws) throw std::runtime_error("an update failed");
    };
    if (k.throws)
      EXPECT_THROW(eng.step(0.1f), std::runtime_error) << k.what;
    else
      eng.step(0.1f);
    calls().clear();
    eng.step(0.1f);
    EXPECT_EQ(calls(), k.next_frame) << k.what;
  }
}

// The pass passes over idle updaters many at a time: wherever the few ready ones lie (at
// the ends of the words it reads, next to each other, alone in a long idle stretch), each
// ticks once and in order, in a run of one type and among mixed types alike.
TEST_F(Lifecycle, AmongManyIdleUpdatersTheReadyOnesTick) {
  const std::vector<int> ready{0, 7, 8, 9, 31, 32, 40, 63, 64, 70, 71, 92, 95, 99};
  for (bool mixed : {false, true}) {
    Engine eng;
    std::vector<Runner*> r;
    for (int i = 0; i < 100; ++i) {
      r.push_back(add_runner(eng, "r" + std::to_string(i)));
      // Another type every 20 keeps every stretch of one type too short for a run.
      if (mixed && i % 20 == 19) eng.create_object("q")->add_component<QuietRunner>()->set_enabled(false);
    }
    eng.step(0.1f);
    for (int i = 0; i < 100; ++i)
      if (std::find(ready.begin(), ready.end(), i) == ready.end()) r[i]->set_enabled(false);
    calls().clear();
    eng.step(0.1f);
    Calls want;
    for (int i : ready) want.push_back("r" + std::to_string(i) + ".update");
    EXPECT_EQ(calls(), want) << (mixed ? "mixed" : "one run");
  }
}

// A component that records the frame phase its calls arrive in.
struct PhaseProbe : eng::Component {
  ENG_COMPONENT(PhaseProbe)
  void start() override { calls().push_back("start"); }
  void update() override {
    calls().push_back("update");
    if (!begun) {
      begun = true;
      start_routine("r", R());
    }
  }
  eng::Routine R() {
    for (;;) {
      co_await eng::next_frame();
      calls().push_back("routine");
    }
  }
  bool begun = false;
};

struct PhaseSystem : eng::EngineSystem {
  explicit PhaseSystem(Engine&) {}
  void on_input(Engine&) override { calls().push_back("input"); }
  void on_contacts(Engine&) override { calls().push_back("contacts"); }
  void on_late(Engine&) override { calls().push_back("late"); }
  void on_draw(Engine&) override { calls().push_back("draw"); }
};

TEST_F(Lifecycle, OneFrameRunsItsStepsInOrder) {
  e.system<PhaseSystem>();
  e.create_object("A")->add_component<PhaseProbe>();
  e.step(0.1f);
  e.request_draw();
  e.step(0.1f);
  e.set_time_scale(0);
  e.step(0.1f);
  EXPECT_EQ(calls(), (Calls{"input", "start", "update", "contacts", "late",            //
                            "input", "update", "routine", "contacts", "late", "draw",  //
                            "input", "update", "routine", "late"}))
      << "no contact pass while the time scale is 0";
}

struct Quitter : eng::Component {
  ENG_COMPONENT(Quitter)
  void awake() override { engine().destroy(&game_object()); }
};

TEST_F(Lifecycle, SelfDestroyInAwakeStopsTheRest) {
  GameObject* g = e.create_object("A");
  g->set_active(false);
  g->add_component<Quitter>();
  probe(g, "after");
  g->set_active(true);
  e.step(0.1f);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(e.roots().empty());
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildren) {
  GameObject* r = e.create_object("R");
  GameObject* c = e.create_object("C", r);
  probe(r, "r");
  probe(c, "c");
  e.step(0.1f);
  calls().clear();
  r->set_active(false);
  EXPECT_TRUE(c->active_self());
  EXPECT_FALSE(c->active_in_hierarchy());
  c->set_active(false);
  r->set_active(true);
  EXPECT_EQ(calls(), (Calls{"r.disable", "c.disable", "r.enable"}));
}

// What counts in watched_changes(): a real change of a watched flag and the destruction
// of what is watched (also with its parent); nothing about what is not watched, no
// setting of a flag to the value it has, no switch of a watched object's parent. An
// assignment from outside always counts.
TEST(WatchedSwitches, CountTheirChangesOnly) {
  struct World {
    Engine e;
    GameObject* parent = e.create_object("Parent");
    GameObject* watched = e.create_object("Watched", parent);
    Probe* watched_c = watched->add_component<Probe>();
    GameObject* other = e.create_object("Other");
    Probe* other_c = other->add_component<Probe>();
  };
  struct Case {
    const char* what;
    void (*act)(World&);
    bool counts;
  };
  const Case cases[] = {
      {"watched object switched off", [](World& w) { w.watched->set_active(false); }, true},
      {"watched object set active, as it is", [](World& w) { w.watched->set_active(true); },
       false},
      {"watched component disabled", [](World& w) { w.watched_c->set_enabled(false); }, true},
      {"watched component enabled, as it is", [](World& w) { w.watched_c->set_enabled(true); },
       false},
      {"its parent switched off", [](World& w) { w.parent->set_active(false); }, false},
      {"other object switched off", [](World& w) { w.other->set_active(false); }, false},
      {"other component disabled", [](World& w) { w.other_c->set_enabled(false); }, false},
      {"watched component destroyed", [](World& w) { w.e.destroy(w.watched_c); }, true},
      {"watched object destroyed with its parent", [](World& w) { w.e.destroy(w.parent); },
       true},
      {"other object destroyed", [](World& w) { w.e.destroy(w.other); }, false},
      {"an outside assignment",
       [](World& w) { EXPECT_EQ(eng::apply_assignment(w.e, "/Other.active=true"), ""); }, true},
  };
  for (const Case& c : cases) {
    World w;
    w.watched->watch_switches();
    w.watched_c->watch_switches();
    w.e.step(0.1f);
    const uint64_t before = w.e.watched_changes();
    c.act(w);
    w.e.step(0.1f);
    EXPECT_EQ(w.e.watched_changes() != before, c.counts) << c.what;
  }
}

// A flag watched on one channel counts there alone; an outside assignment counts on every
// channel.
TEST(WatchedSwitches, ChannelsCountApart) {
  Engine e;
  GameObject* a = e.create_object("A");
  GameObject* b = e.create_object("B");
  Probe* c = b->add_component<Probe>();
  a->watch_switches(1);
  c->watch_switches(1);
  b->watch_switches();
  e.step(0.1f);
  const uint64_t zero = e.watched_changes(0), one = e.watched_changes(1);
  a->set_active(false);
  c->set_enabled(false);
  EXPECT_EQ(e.watched_changes(0), zero);
  EXPECT_EQ(e.watched_changes(1), one + 2);
  b->set_active(false);
  EXPECT_EQ(e.watched_changes(0), zero + 1);
  EXPECT_EQ(e.watched_changes(1), one + 2);
  EXPECT_EQ(eng::apply_assignment(e, "/A.active=true"), "");
  EXPECT_GT(e.watched_changes(0), zero + 1);
  EXPECT_GT(e.watched_changes(1), one + 3);
}

}  // namespace
