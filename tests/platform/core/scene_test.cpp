// Scenes from data, prefabs with overrides, reference paths, instantiate, the dump and
// --set, and the one-instance rule of surviving handles across loads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/handles.h"
#include "platform/core/scene.h"
#include "platform/core/state.h"
#include "probe.h"

namespace fs = std::filesystem;
using eng::Engine;
using eng::GameObject;
using eng::Json;
using test_support::Probe;

namespace {

// A content folder of its own per test, written from literals.
struct Content : ::testing::Test {
  fs::path dir;
  // Built before a test writes its files, so a scene is read when it is loaded and not when the
  // engine starts.
  std::unique_ptr<Engine> e;
  void SetUp() override {
    // The process id keeps parallel runs apart. A parameterised test's name holds a slash, as in
    // NameFileObjectAndReason/syntax, so this path can be one level deeper; create_directories
    // makes the levels in between.
    dir = fs::temp_directory_path() /
          ("snek-scene-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, and scenes left by an interrupted run would show up in
    // the checks that walk the whole folder.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes" / "prefabs");
    e = std::make_unique<Engine>(Engine::Config{dir, "", 1});
    // The log is static, so calls from an earlier test in the same process would otherwise be
    // counted here.
    test_support::calls().clear();
  }
  void TearDown() override {
    // The engine goes first, while the folder it was configured with still exists.
    e.reset();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line loads it. The parent folder must exist, since a failed open goes unreported here.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Returns the message of a SceneError, or an empty string when the load succeeds, so a search
  // for an expected piece fails on unwanted success too. Another exception type is not caught and
  // fails the test.
  std::string load_error(const std::string& scene) {
    try {
      e->load_scene_now(scene);
    } catch (const eng::SceneError& ex) {
      return ex.what();
    }
    return "";
  }
  // The same for JSON already in memory, which reaches the scene builder without a scene file
  // being read.
  std::string load_error_json(const std::string& text) {
    try {
      e->load_scene_json("given", Json::parse(text));
    } catch (const eng::SceneError& ex) {
      return ex.what();
    }
    return "";
  }
};

TEST_F(Content, LoadsObjectsComponentsAndReferences) {
  // \"Eye\" has no leading slash, so it is looked up from the object that holds the Probe. That is
  // what lets each instance find its own Eye.
  write("scenes/prefabs/critter.json", R"({
    "name": "Critter", "tag": "Prey",
    "components": [{"type": "Probe", "label": "critter", "target": "Eye"}],
    "children": [{"name": "Eye", "position": [0, 1]}]
  })");
  // A refers to B, which comes later in the file, so references can be resolved only once the
  // objects exist. \"../B:Probe\" climbs from A to World, goes down to B and picks its Probe. The
  // override with an empty path addresses the prefab's root.
  write("scenes/main.json", R"({"objects": [
    {"name": "World", "children": [
      {"name": "A", "position": [1, 2, 3], "rotation": 90, "scale": 2,
       "components": [{"type": "Probe", "label": "a", "counter": 4, "numbers": [1, 2],
                       "target": "/World/B", "buddy": "../B:Probe"}]},
      {"name": "B", "active": false, "components": [{"type": "Probe", "label": "b"}]},
      {"prefab": "critter", "name": "Mouse", "position": [10, 0],
       "overrides": [{"path": "", "component": "Probe", "fields": {"counter": 9}},
                     {"path": "Eye", "position": [0, 2]}]},
      {"prefab": "critter", "position": [20, 0]}
    ]},
    {"name": "Spawner", "components": [{"type": "Probe", "label": "s", "target": "prefab:critter"}]}
  ]})");
  e->load_scene_now("main");
  EXPECT_EQ(e->scene_name(), "main");
  GameObject* a = e->find("/World/A");
  ASSERT_TRUE(a);
  auto* pa = a->get_component<Probe>();
  EXPECT_EQ(pa->counter, 4);
  EXPECT_EQ(pa->numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(pa->target.get(), e->find("/World/B"));
  // B is inactive, yet both find and the reference reach it.
  EXPECT_EQ(pa->buddy.get(), e->find("/World/B")->get_component<Probe>());
  // A single number for rotation is degrees about z, and a single number for scale fills all three
  // axes.
  EXPECT_NEAR(a->euler_angles().z, 90, 1e-3);
  EXPECT_EQ(a->local_scale(), (eng::Vec3{2, 2, 2}));

  GameObject* mouse = e->find("/World/Mouse");
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->tag(), "Prey");
  EXPECT_EQ(mouse->get_component<Probe>()->counter, 9) << "override applied";
  EXPECT_EQ(mouse->get_component<Probe>()->target.get(), mouse->find_child("Eye"))
      << "relative references inside a prefab point at the instance";
  // Mouse stands at y 0 and the override puts its Eye at local y 2, so the world y is 2. The
  // second instance keeps the prefab's 1.
  EXPECT_NEAR(mouse->find_child("Eye")->position().y, 2, 1e-5);
  GameObject* second = e->find("/World/Critter");
  ASSERT_TRUE(second) << "an instance without a name keeps the prefab's";
  EXPECT_NEAR(second->find_child("Eye")->position().y, 1, 1e-5) << "overrides stay per instance";

  // A \"prefab:\" reference leads to the template itself, not to an instance. The template is
  // inactive in the hierarchy, so its Probe adds nothing to the log checked below.
  GameObject* tmpl = e->find("/Spawner")->get_component<Probe>()->target.get();
  ASSERT_TRUE(tmpl);
  EXPECT_TRUE(tmpl->is_template());
  EXPECT_FALSE(tmpl->active_in_hierarchy());

  // Awake ran for active objects only, parents before children, in file order.
  EXPECT_EQ(test_support::calls(),
            (std::vector<std::string>{"a.awake", "a.enable", "critter.awake", "critter.enable",
                                      "critter.awake", "critter.enable", "s.awake", "s.enable"}));
}

struct BadScene {
  // Shown in failure output and, with spaces replaced, used as the test's suffix, so it must be
  // unique among the cases.
  const char* name;
  const char* scene;
  const char* expect;  // a piece of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadScene's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

// Content supplies the test base and the folder, WithParamInterface only GetParam().
class SceneErrors : public Content, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrors, NameFileObjectAndReason) {
  // Both prefabs are written for every case, so a case can name \"thing\" or \"absref\" in its
  // scene text alone. A prefab that no scene mentions does not disturb the load.
  write("scenes/prefabs/thing.json",
        R"({"name": "Thing", "components": [{"type": "Probe"}], "children": [{"name": "Part"}]})");
  write("scenes/prefabs/absref.json",
        R"({"name": "AbsRef", "components": [{"type": "Probe", "target": "/Abs"}]})");
  write("scenes/bad.json", GetParam().scene);
  std::string err = load_error("bad");
  EXPECT_NE(err.find(GetParam().expect), std::string::npos) << err;
  // Loading is all or nothing: even when a fault sits deep in the tree, no root built before it
  // may remain.
  EXPECT_TRUE(e->roots().empty()) << "a failed load leaves nothing behind";
}

// The range cases sit just past different limits. 4e38 is above the largest float, about 3.4e38.
// 2147483648 is one more than a 32-bit int holds, while 18446744073709551615 does not even fit a
// signed 64-bit number, hence the two messages for the same field. An object without a name is
// reported as /GameObject.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadScene{"syntax", R"({"objects": [)", "scenes/bad.json: not valid JSON"},
        BadScene{"shape", R"({"things": []})", "an \"objects\" array"},
        BadScene{"component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "scenes/bad.json: /A: unknown component type \"Nope\""},
        BadScene{
            "field",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "speed": 1}]}]}]})",
            "scenes/bad.json: /A/B: Probe has no field \"speed\""},
        BadScene{
            "type",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": "x"}]}]})",
            "/A: Probe.counter: expected a whole number"},
        BadScene{
            "reference",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/Nowhere"}]}]})",
            "/A: Probe.target: reference \"/Nowhere\" leads to no object"},
        BadScene{
            "component ref",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": "/A:Nope"}]}]})",
            "the object has no Nope"},
        BadScene{"prefab", R"({"objects": [{"prefab": "missing"}]})",
                 "scenes/prefabs/missing.json: /: no such file"},
        BadScene{
            "override path",
            R"({"objects": [{"prefab": "thing", "overrides": [{"path": "Nope", "active": false}]}]})",
            "/Thing/Nope: override: the prefab has no object \"Nope\""},
        BadScene{"transform", R"({"objects": [{"name": "A", "position": [1]}]})",
                 "/A: position: expected an array of 2 to 3 numbers"},
        BadScene{"key", R"({"objects": [{"name": "A", "colour": 1}]})",
                 "/A: unknown key \"colour\""},
        // A value of the wrong type anywhere is a load error, never an exception.
        BadScene{"name type", R"({"objects": [{"name": 7}]})", "/GameObject: name: expected a string"},
        BadScene{"instance name type", R"({"objects": [{"prefab": "thing", "name": []}]})",
                 "/Thing: name: expected a string"},
        BadScene{"prefab type", R"({"objects": [{"prefab": 3}]})", "prefab: expected a prefab name"},
        BadScene{"override path type",
                 R"({"objects": [{"prefab": "thing", "overrides": [{"path": 1, "active": false}]}]})",
                 "/Thing: override: path: expected a path"},
        BadScene{"override component type",
                 R"({"objects": [{"prefab": "thing", "overrides": [{"component": 2, "fields": {}}]}]})",
                 "/Thing: override: component: expected a component type"},
        BadScene{"override index negative",
                 R"({"objects": [{"prefab": "thing", "overrides": [{"component": "Probe", "index": -1}]}]})",
                 "/Thing: override: index: expected a whole number from 0"},
        BadScene{"override index fraction",
                 R"({"objects": [{"prefab": "thing", "overrides": [{"component": "Probe", "index": 0.5}]}]})",
                 "override: index: expected a whole number from 0"},
        BadScene{"override index huge",
                 R"({"objects": [{"prefab": "thing", "overrides": [{"component": "Probe", "index": 99999999999}]}]})",
                 "override: index: expected a whole number from 0"},
        BadScene{"children type", R"({"objects": [{"name": "A", "children": {"name": "B"}}]})",
                 "/A: children: expected an array"},
        BadScene{"components type", R"({"objects": [{"name": "A", "components": "Probe"}]})",
                 "/A: components: expected an array"},
        BadScene{"enabled type",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "enabled": 1}]}]})",
                 "/A: Probe.enabled: expected true or false"},
        // Numbers must fit the field they reach: no float turned infinite, no whole number
        // wrapped round, no pool that hangs the load.
        BadScene{"float overflow",
                 R"({"objects": [{"name": "A", "components": [{"type": "Camera", "orthographicSize": 1e39}]}]})",
                 "/A: Camera.orthographicSize: the number 1e+39 is out of range"},
        BadScene{"position overflow", R"({"objects": [{"name": "A", "position": [1, 1e39]}]})",
                 "/A: position: the number 1e+39 is out of range"},
        BadScene{"rotation overflow", R"({"objects": [{"name": "A", "rotation": -4e38}]})",
                 "/A: rotation: the number -4e+38 is out of range"},
        BadScene{"whole number wraps",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": 18446744073709551615}]}]})",
                 "/A: Probe.counter: the number 18446744073709551615 is out of range"},
        BadScene{"whole number past int",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": 2147483648}]}]})",
                 "/A: Probe.counter: whole number out of range"},
        BadScene{"pool too big",
                 R"({"objects": [{"name": "A", "components": [{"type": "ObjectPooler", "amountToPool": 2000000000}]}]})",
                 "/A: ObjectPooler: amountToPool is 2000000000; it must be 0 to 10000"},
        // An index past any count of siblings finds nothing instead of overflowing.
        BadScene{"huge path index",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/A#99999999999999999999"}]}]})",
                 "reference \"/A#99999999999999999999\" leads to no object"},
        // A template is copied into any scene: placed in one, it still may not name scene
        // objects by absolute path.
        BadScene{"absolute in placed prefab", R"({"objects": [{"name": "Abs"}, {"prefab": "absref"}]})",
                 "scenes/prefabs/absref.json: /AbsRef: Probe.target: a prefab may not refer"}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest takes only letters, digits and underscores in a parameter name: \"component
      // ref\" becomes component_ref.
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// What is too big, too deep or not a file at all is refused with the reason.
TEST_F(Content, DeepFoldersAndSpecialFilesAreRefusedNotFollowed) {
  // 20000 nested arrays could exhaust the stack of a recursive reader, so the depth has to be
  // refused before anything descends that far.
  std::string deep = "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"numbers\": ";
  for (int i = 0; i < 20000; ++i) deep += "[";
  for (int i = 0; i < 20000; ++i) deep += "]";
  deep += "}]}]}";
  write("scenes/deep.json", deep);
  EXPECT_NE(load_error("deep").find("scenes/deep.json: nested more than 100 levels deep"),
            std::string::npos);
  // This one nests through children, where each level adds an object and an array, and arrives as
  // parsed JSON, so the limit must hold outside the file loader as well.
  std::string children = "{\"objects\": [";
  for (int i = 0; i < 20000; ++i) children += "{\"name\": \"A\", \"children\": [";
  for (int i = 0; i < 20000; ++i) children += "]}";
  children += "]}";
  EXPECT_NE(load_error_json(children).find("nested more than"), std::string::npos);

  fs::create_directory(dir / "scenes" / "prefabs" / "folder.json");
  write("scenes/uses.json", R"({"objects": [{"prefab": "folder"}]})");
  EXPECT_NE(load_error("uses").find("scenes/prefabs/folder.json: /: cannot be read: is not a regular file"),
            std::string::npos);
  // Opening a FIFO for reading blocks until a writer appears, so a loader that opened it first
  // would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo((dir / "scenes" / "fifo.json").c_str(), 0644), 0);
  EXPECT_NE(load_error("fifo").find("scenes/fifo.json: cannot be read: is not a regular file"), std::string::npos);
  // deep.json is at fault too, so only this reason is counted. The two are the prefab folder and
  // the FIFO; uses.json, which names that folder, adds no third.
  auto faults = eng::check_content(*e);
  EXPECT_EQ(std::count_if(faults.begin(), faults.end(),
                          [](auto& f) { return f.find("is not a regular file") != f.npos; }),
            2) << "--check says the same";
}

TEST_F(Content, MissingSceneSaysWhereItLooked) {
  EXPECT_NE(load_error("nowhere").find("scenes/nowhere.json: no such scene"), std::string::npos);
  // A name that climbs out of the scenes folder is refused for its form, with a different message
  // from that of a missing file.
  EXPECT_NE(load_error("../etc/passwd").find("not a scene name"), std::string::npos);
}

// A folder where a file should be opens but cannot be read: the loaders say so, rather
// than taking it for an empty file and blaming the JSON.
TEST_F(Content, AFolderInPlaceOfAFileIsAReadFailure) {
  fs::create_directories(dir / "scenes" / "folder.json");
  fs::create_directories(dir / "scenes" / "prefabs" / "folder.json");
  write("scenes/uses.json", R"({"objects": [{"prefab": "folder"}]})");
  // A prefab's fault carries an object path, here \"/\" for its root, between file and reason; a
  // scene file that cannot be read has no object to name.
  const std::pair<const char*, const char*> cases[] = {
      {"folder", "scenes/folder.json: cannot be read: is not a regular file"},
      {"uses", "scenes/prefabs/folder.json: /: cannot be read: is not a regular file"},
  };
  for (auto [scene, expect] : cases) {
    const std::string err = load_error(scene);
    EXPECT_NE(err.find(expect), std::string::npos) << err;
  }
  // validate_scene returns the faults as a list instead of throwing. Comparing the whole list also
  // shows that the fault is reported once.
  EXPECT_EQ(e->validate_scene("folder"),
            std::vector<std::string>{"scenes/folder.json: cannot be read: is not a regular file"});
}

TEST_F(Content, CheckReportsEveryFaultOfEveryFile) {
  write("scenes/good.json", R"({"objects": [{"name": "A"}]})");
  write("scenes/bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]},
                                           {"name": "B", "components": [{"type": "Probe", "x": 1}]}]})");
  write("scenes/prefabs/p.json",
        R"({"name": "P", "components": [{"type": "Probe", "target": "/Abs"}]})");
  // The check goes on after a fault, so bad.json yields two and good.json none. Scenes come before
  // prefabs, and objects in file order, which the indexes below rely on.
  auto faults = eng::check_content(*e);
  // An assertion that stops the test, because the lines below would index past the end of a
  // shorter list.
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[0].find("scenes/bad.json: /A: unknown component"), std::string::npos);
  EXPECT_NE(faults[1].find("scenes/bad.json: /B: Probe has no field"), std::string::npos);
  EXPECT_NE(faults[2].find("scenes/prefabs/p.json"), std::string::npos);
  EXPECT_TRUE(test_support::calls().empty()) << "checking runs no component";
}

TEST_F(Content, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  GameObject* outside = e->create_object("Outside");
  GameObject* tmpl = e->create_object("T");
  GameObject* child = e->create_object("Child", tmpl);
  auto* p = tmpl->add_component<Probe>();
  p->counter = 3;
  p->numbers = {7};
  // The three references cover the cases: parent to child and child to parent are inside the tree
  // and must be remapped, while the one to outside must be kept as it is.
  p->target = child;  // inside the copied tree
  auto* pc = child->add_component<Probe>();
  pc->target = outside;  // outside it
  pc->buddy = p;
  child->set_active(false);
  // Differs from the position passed to instantiate, so the check for x 5 shows that the given
  // pose replaces the template's.
  tmpl->set_local_position({1, 1, 0});

  GameObject* copy = e->instantiate(tmpl, {5, 0, 0}, eng::Quat::z_rotation(45));
  ASSERT_NE(copy, tmpl);
  auto* cp = copy->get_component<Probe>();
  GameObject* cchild = copy->find_child("Child");
  ASSERT_TRUE(cchild);
  EXPECT_EQ(cp->counter, 3);
  EXPECT_EQ(cp->numbers, (std::vector<int>{7}));
  EXPECT_EQ(cp->target.get(), cchild);
  auto* cpc = cchild->get_component<Probe>();
  EXPECT_EQ(cpc->target.get(), outside);
  EXPECT_EQ(cpc->buddy.get(), cp);
  EXPECT_FALSE(cchild->active_self()) << "the active flags are copied";
  EXPECT_NEAR(copy->position().x, 5, 1e-5);
  EXPECT_NEAR(copy->euler_angles().z, 45, 1e-3);
  // A reference reads as empty once its object is destroyed, so a target still pointing at the
  // template's Child would fail here.
  e->destroy(tmpl);
  EXPECT_TRUE(cp->target) << "the copy does not depend on its template";
}

TEST_F(Content, InstantiatingAnInactiveTemplateWakesOnFirstActivation) {
  write("scenes/prefabs/t.json",
        R"({"name": "T", "active": false, "components": [{"type": "Probe", "label": "t"}]})");
  // prefab() hands out the template, whose inactive flag is copied along with the rest.
  GameObject* tmpl = e->prefab("t");
  GameObject* copy = e->instantiate(tmpl);
  EXPECT_TRUE(test_support::calls().empty());
  // Waking was put off, not skipped: awake still comes before enable. There is no start in the
  // log, since no frame is stepped.
  copy->set_active(true);
  EXPECT_EQ(test_support::calls(), (std::vector<std::string>{"t.awake", "t.enable"}));
}

// A run-state-like component with the one-instance rule.
struct Keeper : eng::Component {
  ENG_COMPONENT(Keeper)
 public:
  // Shared by all Keepers and longer-lived than any engine, so the test empties it at both ends.
  static inline eng::Ref<Keeper> handle;
  int tally = 0;
  template <class V>
  void fields(V& v) {
    v("tally", tally);
  }
  // The first Keeper takes the handle and survives later loads. One that wakes while the handle is
  // held destroys itself and leaves the handle alone.
  void awake() override { eng::claim_surviving_handle(handle, this); }
};
ENG_REGISTER_COMPONENT(Keeper);

TEST_F(Content, OneInstanceRuleAcrossLoads) {
  write("scenes/one.json",
        R"({"objects": [{"name": "Run", "components": [{"type": "Keeper", "tally": 1}]},
                                           {"name": "Other"}]})");
  write("scenes/two.json",
        R"({"objects": [{"name": "Run", "components": [{"type": "Keeper", "tally": 50}]}]})");
  Keeper::handle = nullptr;
  e->load_scene_now("one");
  Keeper* first = Keeper::handle.get();
  ASSERT_TRUE(first);
  // 7 is in neither file, so the tally tells the surviving instance from a freshly loaded one with
  // 1 or 50.
  first->tally = 7;
  // load_scene is given a frame to take effect before anything is checked, where load_scene_now
  // above needs none.
  e->load_scene("two");
  e->step(0.1f);
  EXPECT_EQ(Keeper::handle.get(), first) << "the newcomer destroyed itself";
  EXPECT_EQ(Keeper::handle->tally, 7);
  EXPECT_FALSE(e->find("/Other")) << "the old scene is gone";
  // Looks past the handle: a duplicate that lost the claim but stayed in the scene would make this
  // 2.
  EXPECT_EQ(e->components_of_type("Keeper").size(), 1u);

  // Once the surviving instance is destroyed, the next one takes the handle afresh.
  e->destroy(first->game_object_ptr());
  // The handle empties as soon as its object is destroyed, with no step in between, so the next
  // load finds it free.
  EXPECT_FALSE(Keeper::handle);
  e->load_scene("two");
  e->step(0.1f);
  ASSERT_TRUE(Keeper::handle);
  // The value from two.json, so this is a new instance and not the old one with its 7.
  EXPECT_EQ(Keeper::handle->tally, 50);
  Keeper::handle = nullptr;
}

TEST_F(Content, DumpAndSet) {
  // The two children share a name, so paths need an index counted from zero: /A/B is the first and
  // /A/B#1 the second.
  write("scenes/s.json", R"({"objects": [{"name": "A", "position": [1, 2],
      "components": [{"type": "Probe", "label": "a", "target": "/A/B"}],
      "children": [{"name": "B"}, {"name": "B"}]}]})");
  e->load_scene_now("s");
  // An empty result means success, anything else is the reason for refusal. A target can start
  // with a component type, as here, with an object path, or with both joined by a colon.
  EXPECT_EQ(eng::apply_assignment(*e, "Probe.counter=40"), "");
  EXPECT_EQ(eng::apply_assignment(*e, "/A.position=10,4"), "");
  EXPECT_EQ(eng::apply_assignment(*e, "/A/B#1.active=false"), "");
  EXPECT_EQ(eng::apply_assignment(*e, "/A:Probe.label=hello"), "");
  // No component is named, so the field is looked for on A and found in its Probe. The value uses
  // the same path form as scene files.
  EXPECT_EQ(eng::apply_assignment(*e, "/A.target=/A/B#1"), "");
  EXPECT_NE(eng::apply_assignment(*e, "Probe.nope=1"), "");
  EXPECT_NE(eng::apply_assignment(*e, "Probe.counter=abc"), "");
  EXPECT_NE(eng::apply_assignment(*e, "/Missing.active=true"), "");
  EXPECT_NE(eng::apply_assignment(*e, "no-equals"), "");
  // Out of range from outside, as from a file: refused, and the value kept.
  for (const char* bad : {"/A.position=1e39,0", "/A.rotation=1e300", "Probe.counter=18446744073709551615",
                          "Probe.counter=2147483648", "/A:Probe.numbers=[1, 1e40]"})
    EXPECT_NE(eng::apply_assignment(*e, bad).find("out of range"), std::string::npos) << bad;

  auto d = eng::dump_state(*e);
  EXPECT_EQ(d["scene"], "s");
  // A parent comes before its children: A, then B, then B#1, which is why the last is read at
  // index 2.
  ASSERT_EQ(d["objects"].size(), 3u);
  const auto& a = d["objects"][0];
  EXPECT_EQ(a["path"], "/A");
  // Only x and y were assigned, and z stays 0.
  EXPECT_EQ(a["position"], nlohmann::ordered_json::array({10.f, 4.f, 0.f}));
  EXPECT_EQ(a["components"][0]["type"], "Probe");
  // Still 40 after four refused writes to counter, so a refusal changes nothing.
  EXPECT_EQ(a["components"][0]["counter"], 40);
  EXPECT_EQ(a["components"][0]["label"], "hello");
  // References are dumped as paths that an assignment accepts back, and an empty one as null.
  EXPECT_EQ(a["components"][0]["target"], "/A/B#1");
  EXPECT_EQ(a["components"][0]["buddy"], nullptr);
  EXPECT_EQ(d["objects"][2]["path"], "/A/B#1");
  EXPECT_EQ(d["objects"][2]["active"], false);
}

// Lookups by a class nothing derives from compare the exact type; lookups by a base walk
// the class tree. Both must find the first live match and pass over everything else.
class Shape : public eng::Component {
  ENG_COMPONENT(Shape)
 public:
  // Round and Square inherit this empty list, having no data of their own.
  template <class V>
  void fields(V&) {}
};
// Being final, it can have no subclass, so an exact type match misses nothing.
class Round final : public Shape {
  ENG_COMPONENT(Round)
};
class Square final : public Shape {
  ENG_COMPONENT(Square)
};

TEST(Components, LookupByExactTypeAndByBase) {
  Engine e;
  GameObject* g = e.create_object("G");
  auto* probe = g->add_component<Probe>();
  // Added before the live Round and the Square, so a lookup that ignored liveness would return
  // this one for both Round and Shape.
  auto* dead = g->add_component<Round>();
  auto* sq = g->add_component<Square>();
  auto* round = g->add_component<Round>();
  e.destroy(dead);
  // A frame passes after the destroy, so the lookups below run on a settled object.
  e.step(0.02f);
  EXPECT_EQ(g->get_component<Round>(), round) << "the destroyed one is passed over";
  EXPECT_EQ(g->get_component<Square>(), sq);
  // Components are tried in the order they were added: Probe is no Shape, the first Round is
  // destroyed, so Square is the answer.
  EXPECT_EQ(g->get_component<Shape>(), sq) << "a base finds the first live subclass";
  EXPECT_EQ(g->get_component<Probe>(), probe);
  EXPECT_EQ(g->get_components<Shape>(), (std::vector<Shape*>{sq, round}));
  EXPECT_EQ(g->get_components<Round>(), (std::vector<Round*>{round}));
  EXPECT_EQ(e.create_object("H")->get_component<Round>(), nullptr);
}

TEST(Transform, WorldAndLocalAgree) {
  Engine e;
  GameObject* p = e.create_object("P");
  GameObject* c = e.create_object("C", p);
  p->set_local_position({10, 0, 0});
  p->set_local_rotation(eng::Quat::z_rotation(90));
  p->set_local_scale({2, 2, 1});
  c->set_local_position({1, 0, 0});
  // The parent's scale, turn and position apply in that order: (1, 0, 0) doubles to (2, 0, 0),
  // turns by 90 degrees to (0, 2, 0) and moves to (10, 2, 0).
  EXPECT_NEAR(c->position().x, 10, 1e-5);
  EXPECT_NEAR(c->position().y, 2, 1e-5);
  // The same steps undone: the origin less (10, 0, 0) is (-10, 0, 0), turned back by 90 degrees is
  // (0, 10, 0), and halved is (0, 5, 0).
  c->set_position({0, 0, 0});
  EXPECT_NEAR(c->local_position().x, 0, 1e-5);
  EXPECT_NEAR(c->local_position().y, 5, 1e-5);
  // Re-parenting keeps the world pose.
  GameObject* q = e.create_object("Q");
  q->set_local_position({-3, 0, 0});
  c->set_parent(q);
  EXPECT_NEAR(c->position().x, 0, 1e-5);
  EXPECT_NEAR(c->position().y, 0, 1e-5);
  // Q is not turned, so the 90 degrees that came from P must now be in the child's own rotation.
  EXPECT_NEAR(c->euler_angles().z, 90, 1e-3);
  // Euler angles come back as set, in [0, 360).
  for (float z : {0.f, 45.f, 179.f, 270.f, 359.f}) {
    // 10 and 20 stay well away from 90 degrees, where Euler angles stop being unique and could not
    // be compared one by one.
    eng::Vec3 ea = eng::Quat::euler(10, 20, z).euler_angles();
    EXPECT_NEAR(ea.x, 10, 1e-2);
    EXPECT_NEAR(ea.y, 20, 1e-2);
    EXPECT_NEAR(ea.z, z, 1e-2);
  }
  // A negative turn comes back as its positive equal: -90 + 360 = 270.
  EXPECT_NEAR(eng::Quat::z_rotation(-90).euler_angles().z, 270, 1e-3);
}

}  // namespace
