// The transform's cached world values and the moved list, against a plain model: every
// object's dirty flag kept by hand, the walk that marks a subtree stopping at the first
// dirty object, watched objects queued once until they are taken. The engine's walks skip
// work the model does; what comes out (world values, which objects are queued and in what
// order) must be the model's, whatever the edits, reads and re-parentings in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

using eng::Engine;
using eng::GameObject;
using eng::Quat;
using eng::Vec3;

namespace {

struct TransformModel {
  std::vector<GameObject*> objs;
  std::vector<bool> dirty;
  std::vector<int> watched;
  std::vector<bool> queued;
  std::vector<GameObject*> queue;

  size_t at(const GameObject* g) const {
    return static_cast<size_t>(std::find(objs.begin(), objs.end(), g) - objs.begin());
  }
  void add(GameObject* g) {
    objs.push_back(g);
    dirty.push_back(true);
    watched.push_back(0);
    queued.push_back(false);
  }
  void mark(GameObject* g) {
    const size_t i = at(g);
    if (watched[i] > 0 && !queued[i]) {
      queued[i] = true;
      queue.push_back(g);
    }
    if (dirty[i]) return;
    dirty[i] = true;
    for (GameObject* c : g->children()) mark(c);
  }
  void read(const GameObject* g) {
    for (; g; g = g->parent()) dirty[at(g)] = false;
  }
};

// World values as the chain of local ones gives them, with the engine's own sums.
void model_world_of(const GameObject* g, Vec3& pos, Quat& rot, Vec3& scale) {
  if (!g->parent()) {
    pos = g->local_position();
    rot = g->local_rotation();
    scale = g->local_scale();
    return;
  }
  Vec3 pp, ps;
  Quat pr;
  model_world_of(g->parent(), pp, pr, ps);
  rot = pr * g->local_rotation();
  scale = Vec3::scale(ps, g->local_scale());
  pos = pp + pr * Vec3::scale(ps, g->local_position());
}

bool same_transform_bits(const void* a, const void* b, size_t n) {
  return std::memcmp(a, b, n) == 0;
}

// g's world values are the model's to the bit.
void expect_model_world(const GameObject* g) {
  Vec3 wp, ws;
  Quat wr;
  model_world_of(g, wp, wr, ws);
  const Vec3 p = g->position();
  const Quat r = g->rotation();
  const Vec3 s = g->lossy_scale();
  ASSERT_TRUE(same_transform_bits(&p, &wp, sizeof p));
  ASSERT_TRUE(same_transform_bits(&r, &wr, sizeof r));
  ASSERT_TRUE(same_transform_bits(&s, &ws, sizeof s));
}

void run_transform_ops(unsigned seed) {
  SCOPED_TRACE(seed);
  Engine e;
  TransformModel m;
  std::mt19937 rng(seed);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto value = [&] { return static_cast<float>(static_cast<int>(pick(9)) - 4) * 0.5f; };

  // A forest like a creature's: a root with a few children, some with children of their
  // own, more than eight under one parent here and there.
  for (int i = 0; i < 24; ++i) {
    GameObject* parent = i == 0 || pick(5) == 0 ? nullptr : m.objs[pick(m.objs.size())];
    m.add(e.create_object("O", parent));
  }
  auto any = [&] { return m.objs[pick(m.objs.size())]; };
  // The same value again now and then: writes that change nothing.
  auto scale_of = [&](GameObject* g) {
    return pick(3) == 0 ? g->local_scale() : Vec3{value(), 1, 1};
  };

  for (int op = 0; op < 4000; ++op) {
    SCOPED_TRACE(op);
    GameObject* g = any();
    switch (pick(12)) {
      case 0:
        g->set_local_position({value(), value(), 0});
        m.mark(g);
        break;
      case 1:
        g->set_local_rotation(Quat::z_rotation(value() * 40));
        m.mark(g);
        break;
      case 2:
        g->set_local_scale(scale_of(g));
        m.mark(g);
        break;
      case 3:
        if (g->parent()) m.read(g->parent());
        g->set_position({value(), value(), 0});
        m.mark(g);
        break;
      case 4:
        if (g->parent()) m.read(g->parent());
        g->set_rotation(Quat::z_rotation(value() * 30));
        m.mark(g);
        break;
      case 5: {
        GameObject* p = pick(4) == 0 ? nullptr : any();
        if (p == g->parent() || p == g || (p && g->is_ancestor_of(p))) break;
        const bool stays = pick(2) == 0;
        if (stays) m.read(g);
        g->set_parent(p, stays);
        if (stays && p) m.read(p);
        m.mark(g);
        break;
      }
      case 6:
      case 7: {
        const size_t i = m.at(g);
        const bool on = m.watched[i] == 0 || pick(2) == 0;
        g->watch_transform(on);
        m.watched[i] += on ? 1 : -1;
        break;
      }
      case 8:
      case 9: {
        // A read anywhere, as the creatures' heading points and the contact pass do.
        ASSERT_NO_FATAL_FAILURE(expect_model_world(g));
        m.read(g);
        break;
      }
      default: {
        // The contact pass: take the list and read every object on it.
        const std::vector<GameObject*> taken = e.take_moved();
        ASSERT_EQ(taken, m.queue);
        for (GameObject* t : taken) {
          (void)t->position();
          m.queued[m.at(t)] = false;
          m.read(t);
        }
        m.queue.clear();
        break;
      }
    }
  }
}

TEST(TransformWalks, MatchThePlainModelOverRandomEdits) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) run_transform_ops(seed);
}

// A marking walk queues what it reaches on the engine of the object it started from, so
// an object never hangs under another engine's: with two engines alive, each moved list
// holds its own objects alone.
TEST(TransformWalks, EachEngineQueuesItsOwnObjects) {
  Engine a;
  Engine b;
  GameObject* in_a = a.create_object("A");
  GameObject* root = b.create_object("B");
  GameObject* child = b.create_object("Child");
  child->set_parent(in_a);
  EXPECT_EQ(child->parent(), nullptr) << "another engine's object is no parent";
  EXPECT_TRUE(in_a->children().empty());
  child->set_parent(root, false);
  child->watch_transform(true);
  (void)child->position();
  (void)a.take_moved();
  (void)b.take_moved();
  root->set_local_position({1, 0, 0});
  in_a->set_local_position({2, 0, 0});
  EXPECT_EQ(b.take_moved(), std::vector<GameObject*>{child});
  EXPECT_TRUE(a.take_moved().empty());
  child->watch_transform(false);
}

// A root that only moves leaves the world rotations and scales below it as they were, and
// their refresh works out the positions alone. Any turn, scale or new parent above a
// marked object, after the move, must still reach it: through dirty objects where the
// marking walk stops, past a clean one in between, and whether or not the walk reads the
// children at all.
TEST(TransformWalks, ATurnAfterARootsMoveReachesEverythingTheMoveMarked) {
  struct Case {
    const char* what;
    void (*after_move)(GameObject& root, GameObject& mid, GameObject& leaf, GameObject& other);
  };
  const Case cases[] = {
      {"the middle turned", [](GameObject&, GameObject& mid, GameObject&, GameObject&) {
         mid.set_local_rotation(Quat::z_rotation(35));
       }},
      {"the root turned", [](GameObject& root, GameObject&, GameObject&, GameObject&) {
         root.set_local_rotation(Quat::z_rotation(-20));
       }},
      {"the middle read, then the root turned",
       [](GameObject& root, GameObject& mid, GameObject&, GameObject&) {
         (void)mid.position();
         root.set_local_rotation(Quat::z_rotation(50));
       }},
      {"the middle read, then scaled", [](GameObject&, GameObject& mid, GameObject&, GameObject&) {
         (void)mid.position();
         mid.set_local_scale({2, 0.5f, 1});
       }},
      {"moved again, then the middle turned",
       [](GameObject& root, GameObject& mid, GameObject&, GameObject&) {
         root.set_local_position({-3, 1, 0});
         mid.set_rotation(Quat::z_rotation(15));
       }},
      {"the root given a turned parent",
       [](GameObject& root, GameObject&, GameObject&, GameObject& other) {
         root.set_parent(&other, false);
       }},
      {"the leaf moved to a turned parent",
       [](GameObject&, GameObject&, GameObject& leaf, GameObject& other) {
         leaf.set_parent(&other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    GameObject* root = e.create_object("Root");
    GameObject* mid = e.create_object("Mid", root);
    GameObject* leaf = e.create_object("Leaf", mid);
    GameObject* other = e.create_object("Other");
    other->set_local_rotation(Quat::z_rotation(70));
    mid->set_local_position({1, 2, 0});
    mid->set_local_rotation(Quat::z_rotation(10));
    leaf->set_local_position({0, 1.5f, 0});
    leaf->set_local_scale({1.5f, 1, 1});
    for (GameObject* g : {root, mid, leaf}) ASSERT_NO_FATAL_FAILURE(expect_model_world(g));
    root->set_local_position({4, -2, 0});
    c.after_move(*root, *mid, *leaf, *other);
    for (GameObject* g : {leaf, mid, root}) ASSERT_NO_FATAL_FAILURE(expect_model_world(g));
  }
}

// The refresh, transform_point and set_rotation work their sums several lanes at a time:
// they must come out as the scalar products of math.h to the bit, for turns out of the
// plane, mirrored and squashed scales, and zeros of either sign, where a term taken with
// the wrong sign or from the wrong lane shows.
TEST(TransformSums, AreTheScalarProductsToTheBit) {
  std::mt19937 rng(11);
  auto pick = [&](std::vector<float> from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  };
  auto any = [&] { return std::uniform_real_distribution<float>(-3, 3)(rng); };
  auto coord = [&] { return pick({any(), any(), 0.f, -0.f, 1.f}); };
  auto turn = [&] {
    return pick({0, 1, 2}) == 0 ? Quat::z_rotation(any() * 60)
                                : Quat::euler(any() * 60, any() * 60, any() * 60);
  };
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    Engine e;
    GameObject* root = e.create_object("Root");
    GameObject* mid = e.create_object("Mid", root);
    GameObject* leaf = e.create_object("Leaf", mid);
    for (GameObject* g : {root, mid, leaf}) {
      g->set_local_position({coord(), coord(), coord()});
      g->set_local_rotation(turn());
      g->set_local_scale({pick({any(), 1.f, -1.f, 0.5f}), pick({any(), 1.f, -2.f}), coord()});
    }
    ASSERT_NO_FATAL_FAILURE(expect_model_world(leaf));

    Vec3 wp, ws;
    Quat wr;
    model_world_of(leaf, wp, wr, ws);
    const Vec3 local{coord(), coord(), coord()};
    const Vec3 point = leaf->transform_point(local);
    const Vec3 want_point = wp + wr * Vec3::scale(ws, local);
    ASSERT_TRUE(same_transform_bits(&point, &want_point, sizeof point));

    const Quat to = turn();
    leaf->set_rotation(to);
    model_world_of(mid, wp, wr, ws);
    const Quat want_local = (wr.inverse() * to).normalized();
    const Quat got_local = leaf->local_rotation();
    ASSERT_TRUE(same_transform_bits(&got_local, &want_local, sizeof got_local));
  }
}

// at_local_origin() answers local_position() == Vec3{} without reading it: it must agree
// after every way a local position is written, a zero of either sign counting as zero.
TEST(LocalOrigin, AgreesWithTheLocalPositionAfterEveryWrite) {
  Engine e;
  e.load_scene_json("s", eng::Json::parse(R"({"objects": [
      {"name": "Placed", "position": [0, 3]},
      {"name": "Zero", "position": [0, -0.0]},
      {"name": "Other", "position": [2, 1], "rotation": 30, "scale": 2}]})"));
  auto root = [&](const char* name) {
    for (GameObject* r : e.roots())
      if (r->name() == name) return r;
    return static_cast<GameObject*>(nullptr);
  };
  GameObject* placed = root("Placed");
  GameObject* zero = root("Zero");
  GameObject* other = root("Other");
  ASSERT_TRUE(placed && zero && other);
  auto agrees = [](const GameObject* g) {
    return g->at_local_origin() == (g->local_position() == Vec3{});
  };
  EXPECT_FALSE(placed->at_local_origin());
  EXPECT_TRUE(zero->at_local_origin());
  GameObject* copy = e.instantiate(placed);
  EXPECT_FALSE(copy->at_local_origin()) << "a copy takes its template's position";

  GameObject* g = e.create_object("G");
  EXPECT_TRUE(g->at_local_origin());
  struct Step {
    const char* what;
    void (*write)(GameObject* g, GameObject* other);
  };
  const Step steps[] = {
      {"a local position", [](GameObject* g, GameObject*) { g->set_local_position({1, 0, 0}); }},
      {"the origin", [](GameObject* g, GameObject*) { g->set_local_position({}); }},
      {"a negative zero", [](GameObject* g, GameObject*) { g->set_local_position({-0.f, 0, -0.f}); }},
      {"a world position", [](GameObject* g, GameObject*) { g->set_position({4, 5, 0}); }},
      {"a parent, the world kept", [](GameObject* g, GameObject* o) { g->set_parent(o); }},
      {"the parent's position", [](GameObject* g, GameObject* o) { g->set_position(o->position()); }},
      {"no parent, the world kept", [](GameObject* g, GameObject*) { g->set_parent(nullptr); }},
      {"a parent, the local kept", [](GameObject* g, GameObject* o) { g->set_parent(o, false); }},
      {"the origin under it", [](GameObject* g, GameObject*) { g->set_local_position({}); }},
      {"no parent, the world kept", [](GameObject* g, GameObject*) { g->set_parent(nullptr); }},
  };
  for (const Step& s : steps) {
    s.write(g, other);
    EXPECT_TRUE(agrees(g)) << s.what;
  }
}

// A held scale (GameObject::hold_local_scale) stays held only while writing it again would
// change nothing: every change that could make that write do something counts once.
TEST(HeldScales, EveryChangeThatWouldMakeTheSameWriteCountCountsOnce) {
  struct Case {
    const char* what;
    void (*change)(GameObject& g, GameObject& other);
    bool releases;
  };
  const Case cases[] = {
      {"another scale", [](GameObject& g, GameObject&) { g.set_local_scale({2, 2, 1}); }, true},
      {"the same scale written plainly",
       [](GameObject& g, GameObject&) { g.set_local_scale(g.local_scale()); }, true},
      {"a world read", [](GameObject& g, GameObject&) { (void)g.position(); }, true},
      {"a world read of a child", [](GameObject& g, GameObject& other) {
         other.set_parent(&g, false);
         (void)other.rotation();
       }, true},
      {"re-parented", [](GameObject& g, GameObject& other) { g.set_parent(&other); }, true},
      {"watched", [](GameObject& g, GameObject&) { g.watch_transform(true); }, true},
      {"moved and turned",
       [](GameObject& g, GameObject&) {
         g.set_local_position({1, 2, 0});
         g.set_rotation(Quat::z_rotation(30));
       },
       false},
      {"another object read", [](GameObject&, GameObject& other) { (void)other.position(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    GameObject* g = e.create_object("Held");
    GameObject* other = e.create_object("Other");
    ASSERT_TRUE(g->hold_local_scale({0.5f, 0.5f, 1}));
    const uint64_t before = e.released_scales();
    c.change(*g, *other);
    EXPECT_EQ(e.released_scales() - before, c.releases ? 1u : 0u);
    c.change(*g, *other);  // released once: nothing more to count
    EXPECT_EQ(e.released_scales() - before, c.releases ? 1u : 0u);
  }
  Engine e;
  GameObject* g = e.create_object("Watched");
  g->watch_transform(true);
  EXPECT_FALSE(g->hold_local_scale({0.5f, 0.5f, 1})) << "a watched object is queued by the write";
  EXPECT_EQ(g->local_scale(), (Vec3{0.5f, 0.5f, 1}));
}

// A run of scale writes to an object nobody reads (an animator's pulse) only stores the
// scale after the first; whatever then changes the object's state (a read, being watched,
// its scale held) must bring the next write back to the whole of its work.
TEST(ScaleWrites, AfterARunOfPlainWritesTheNextChangeOfStateIsSeen) {
  struct Case {
    const char* what;
    void (*between)(GameObject& g);
    void (*check)(Engine& e, GameObject& g, uint64_t released_before);
  };
  const Case cases[] = {
      {"a world read",
       [](GameObject& g) { (void)g.lossy_scale(); },
       [](Engine&, GameObject& g, uint64_t) {
         EXPECT_EQ(g.lossy_scale(), (Vec3{3, 3, 1})) << "the write after the read is seen";
       }},
      {"a child's world read",
       [](GameObject& g) { (void)g.child(0)->position(); },
       [](Engine&, GameObject& g, uint64_t) {
         EXPECT_EQ(g.child(0)->position(), (Vec3{3, 0, 0})) << "the child follows the scale";
       }},
      {"watched",
       [](GameObject& g) { g.watch_transform(true); },
       [](Engine& e, GameObject& g, uint64_t) {
         const std::vector<GameObject*> moved = e.take_moved();
         EXPECT_EQ(moved, std::vector<GameObject*>{&g}) << "the write queues it";
       }},
      {"its scale held",
       [](GameObject& g) { ASSERT_TRUE(g.hold_local_scale({2, 2, 1})); },
       [](Engine& e, GameObject&, uint64_t before) {
         EXPECT_EQ(e.released_scales() - before, 1u) << "the write releases the hold";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    GameObject* g = e.create_object("Pulse");
    GameObject* child = e.create_object("Child", g);
    child->set_local_position({1, 0, 0});
    for (float s : {1.5f, 2.f, 2.5f}) g->set_local_scale({s, s, 1});
    c.between(*g);
    const uint64_t before = e.released_scales();
    g->set_local_scale({3, 3, 1});
    c.check(e, *g, before);
  }
}

}  // namespace
