// The contact pass of a game scene: 3,000 circle and box trigger colliders (radius, or half
// side, 0.5 to 3) in a 500 x 500 world, 300 of which move at up to 10 units per second,
// one frame of 1/60 s per iteration. Only the contact work is timed; moving the objects is
// not.
//
//   BM_ContactPass        the engine's pass: moved objects taken from the engine, grid
//                         updated, pairs found, and every enter, stay and leave handed out
//                         to the objects' components.
//   BM_FindPairs/Grid     the broadphase and narrow phase alone, on plain arrays: re-bucket
//                         the movers, query each one, test the shapes, and diff each
//                         mover's touching set with the last frame's.
//   BM_FindPairs/Box2D    the same work with Box2D 2.4's b2DynamicTree in place of the
//                         grid: MoveProxy for each mover, then Query its box. Same shapes,
//                         same narrow phase, same diff.
#include <benchmark/benchmark.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace {

using eng::Vec2;
using eng::physics2d::Aabb;
using eng::physics2d::WorldShape;

constexpr int kColliders = 3000;
constexpr int kMovers = 300;
constexpr float kWorld = 500;
constexpr float kDt = 1.f / 60;
constexpr float kMaxSpeed = 10;

// The same scene for every benchmark: the first kMovers entries move.
struct Scene {
  struct Item {
    bool circle;
    Vec2 pos;
    float r;      // radius, or half the width
    float hy;     // half the height of a box
    float angle;  // degrees, boxes only
    Vec2 vel;
  };
  std::vector<Item> items;

  Scene() {
    std::mt19937 rng(2024);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int i = 0; i < kColliders; ++i) {
      Item it;
      it.circle = i % 2 == 0;
      it.pos = {uni(0, kWorld), uni(0, kWorld)};
      it.r = uni(0.5f, 3);
      it.hy = uni(0.5f, 3);
      it.angle = uni(0, 360);
      float a = uni(0, 2 * eng::kPi), sp = i < kMovers ? uni(0, kMaxSpeed) : 0;
      it.vel = {std::cos(a) * sp, std::sin(a) * sp};
      items.push_back(it);
    }
  }

  // One frame of movement, bouncing off the world's edges.
  void advance() {
    for (int i = 0; i < kMovers; ++i) {
      Item& it = items[i];
      it.pos += it.vel * kDt;
      if (it.pos.x < 0 || it.pos.x > kWorld) it.vel.x = -it.vel.x;
      if (it.pos.y < 0 || it.pos.y > kWorld) it.vel.y = -it.vel.y;
    }
  }

  WorldShape shape(int i) const {
    const Item& it = items[i];
    if (it.circle) return WorldShape::circle(it.pos, it.r);
    float a = it.angle * eng::kDeg2Rad;
    return WorldShape::box(it.pos, {it.r, it.hy}, {std::cos(a), std::sin(a)});
  }
};

// The thread's own CPU time: on a shared machine the time other programs hold the core
// would otherwise count, and it comes in bursts larger than one frame of work.
double thread_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class F>
double seconds_of(F&& f) {
  const double t0 = thread_seconds();
  f();
  return thread_seconds() - t0;
}

// ---- the engine's pass ------------------------------------------------------------

void BM_ContactPass(benchmark::State& state) {
  Scene scene;
  eng::Engine e;
  std::vector<eng::GameObject*> objs;
  for (int i = 0; i < kColliders; ++i) {
    const Scene::Item& it = scene.items[i];
    eng::GameObject* g = e.create_object("C");
    g->set_position(eng::Vec3(it.pos));
    if (it.circle) {
      auto* c = g->add_component<eng::CircleCollider2D>();
      c->radius = it.r;
      c->isTrigger = true;
    } else {
      g->set_rotation(eng::Quat::z_rotation(it.angle));
      auto* c = g->add_component<eng::BoxCollider2D>();
      c->size = Vec2{it.r * 2, it.hy * 2};
      c->isTrigger = true;
    }
    objs.push_back(g);
  }
  eng::Physics2D& phys = e.system<eng::Physics2D>();
  if (state.range(0) > 0) phys.set_cell_size(static_cast<float>(state.range(0)));
  e.step(kDt);  // every collider placed, the first contacts made
  for (auto _ : state) {
    scene.advance();
    for (int i = 0; i < kMovers; ++i) objs[i]->set_position(eng::Vec3(scene.items[i].pos));
    state.SetIterationTime(seconds_of([&] { phys.on_contacts(e); }));
  }
  state.counters["contacts"] = static_cast<double>(phys.contact_count());
}
BENCHMARK(BM_ContactPass)->Arg(0)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- broadphase + narrow phase + diff, grid against tree --------------------------

// What both variants share: the shapes, the narrow phase, and each mover's touching set
// from the last frame. Movers are brought up to date and queried one after another; a pair
// of two movers belongs to the later one, when both are up to date.
struct PairWork {
  const Scene& scene;
  std::vector<WorldShape> shapes;
  std::vector<Aabb> boxes;
  std::vector<std::vector<int>> last, now;
  long enters = 0, exits = 0;

  explicit PairWork(const Scene& s) : scene(s), last(kMovers), now(kMovers) {
    for (int i = 0; i < kColliders; ++i) {
      shapes.push_back(s.shape(i));
      boxes.push_back(eng::physics2d::bounds_of(shapes.back()));
    }
  }
  void refresh_movers() {
    for (int i = 0; i < kMovers; ++i) {
      shapes[i] = scene.shape(i);
      boxes[i] = eng::physics2d::bounds_of(shapes[i]);
    }
  }
  // A candidate `o` for mover `m`, whose boxes may or may not overlap.
  void consider(int m, int o) {
    if (o == m || (o < kMovers && o > m)) return;
    if (!eng::physics2d::aabb_overlap(boxes[m], boxes[o])) return;
    if (eng::physics2d::overlap(shapes[m], shapes[o])) now[m].push_back(o);
  }
  void diff(int m) {
    std::vector<int>& n = now[m];
    std::sort(n.begin(), n.end());
    const std::vector<int>& l = last[m];
    size_t i = 0, j = 0;
    while (i < n.size() || j < l.size()) {
      if (j == l.size() || (i < n.size() && n[i] < l[j])) {
        ++enters;
        ++i;
      } else if (i == n.size() || l[j] < n[i]) {
        ++exits;
        ++j;
      } else {
        ++i;
        ++j;
      }
    }
    last[m].swap(n);
    n.clear();
  }
};

struct GridFinder {
  PairWork w;
  eng::physics2d::Grid grid;
  GridFinder(const Scene& s, float cell) : w(s), grid(cell) {
    for (int i = 0; i < kColliders; ++i) grid.insert(i, w.boxes[i]);
  }
  void frame() {
    w.refresh_movers();
    for (int m = 0; m < kMovers; ++m) {
      grid.update(m, w.boxes[m]);
      grid.query(w.boxes[m], [&](uint32_t o) { w.consider(m, static_cast<int>(o)); });
      w.diff(m);
    }
  }
};

struct TreeFinder {
  PairWork w;
  b2DynamicTree tree;
  std::vector<int32> proxy;
  std::vector<int> id_of;
  struct Query {
    PairWork* w;
    int m;
    const std::vector<int>* id_of;
    bool QueryCallback(int32 p) {
      w->consider(m, (*id_of)[p]);
      return true;
    }
  };
  static b2AABB to_b2(const Aabb& b) {
    b2AABB a;
    a.lowerBound.Set(b.x0, b.y0);
    a.upperBound.Set(b.x1, b.y1);
    return a;
  }
  explicit TreeFinder(const Scene& s) : w(s), proxy(kColliders) {
    for (int i = 0; i < kColliders; ++i) {
      proxy[i] = tree.CreateProxy(to_b2(w.boxes[i]), nullptr);
      if (proxy[i] >= static_cast<int32>(id_of.size())) id_of.resize(proxy[i] + 1, -1);
      id_of[proxy[i]] = i;
    }
  }
  void frame() {
    w.refresh_movers();
    for (int m = 0; m < kMovers; ++m) {
      Vec2 d = w.scene.items[m].vel * kDt;
      tree.MoveProxy(proxy[m], to_b2(w.boxes[m]), b2Vec2(d.x, d.y));
      Query q{&w, m, &id_of};
      tree.Query(&q, to_b2(w.boxes[m]));
      w.diff(m);
    }
  }
};

// Both finders must see the same pairs in every frame, or the race means nothing.
bool finders_agree() {
  Scene scene;
  GridFinder g(scene, 8);
  TreeFinder t(scene);
  for (int f = 0; f < 240; ++f) {
    scene.advance();
    g.frame();
    t.frame();
    if (g.w.last != t.w.last) return false;
  }
  return g.w.enters > 0;
}

template <class Finder>
void run_finder(benchmark::State& state, Scene& scene, Finder& finder) {
  scene.advance();
  finder.frame();  // the first frame enters every pair there is
  finder.w.enters = finder.w.exits = 0;
  for (auto _ : state) {
    scene.advance();
    state.SetIterationTime(seconds_of([&] { finder.frame(); }));
  }
  benchmark::DoNotOptimize(finder.w.enters);
  state.counters["enters/frame"] = static_cast<double>(finder.w.enters) / state.iterations();
}

void BM_FindPairs_Grid(benchmark::State& state) {
  Scene scene;
  GridFinder finder(scene, static_cast<float>(state.range(0)));
  run_finder(state, scene, finder);
}
BENCHMARK(BM_FindPairs_Grid)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FindPairs_Box2D(benchmark::State& state) {
  if (!finders_agree()) {
    state.SkipWithError("the grid and the tree found different pairs");
    return;
  }
  Scene scene;
  TreeFinder finder(scene);
  run_finder(state, scene, finder);
}
BENCHMARK(BM_FindPairs_Box2D)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
