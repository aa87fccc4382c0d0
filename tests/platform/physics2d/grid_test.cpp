// The broadphase grid against a brute-force scan of the same boxes, through inserts,
// moves, removals and a change of cell size, with boxes far larger than a cell, far outside
// the usual area, and not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/physics2d/grid.h"

using eng::physics2d::Aabb;
using eng::physics2d::aabb_finite;
using eng::physics2d::aabb_overlap;
using eng::physics2d::Grid;

namespace {

struct Model {
  std::map<uint32_t, Aabb> boxes;
  std::vector<uint32_t> query(const Aabb& q) const {
    std::vector<uint32_t> out;
    if (!aabb_finite(q)) return out;
    for (auto& [id, b] : boxes)
      if (aabb_finite(b) && aabb_overlap(b, q)) out.push_back(id);
    return out;
  }
};

std::vector<uint32_t> ask(Grid& g, const Aabb& q) {
  std::vector<uint32_t> out;
  g.query(q, [&](uint32_t id) { out.push_back(id); });
  std::sort(out.begin(), out.end());
  return out;
}

class GridVsScan : public ::testing::Test {
 protected:
  std::mt19937 rng{7};
  float max_margin = 0;
  float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  // A steady step per frame for each of n movers.
  std::vector<std::pair<float, float>> velocities(uint32_t n) {
    std::vector<std::pair<float, float>> vel(n);
    for (auto& v : vel) v = {uni(-0.4f, 0.4f), uni(-0.4f, 0.4f)};
    return vel;
  }

  // Each mover (ids from 0 on) one step along its velocity.
  void drift(Grid& g, Model& m, const std::vector<std::pair<float, float>>& vel) {
    for (uint32_t id = 0; id < vel.size(); ++id) {
      Aabb& b = m.boxes[id];
      b = {b.x0 + vel[id].first, b.y0 + vel[id].second, b.x1 + vel[id].first, b.y1 + vel[id].second};
      g.update(id, b);
    }
  }

  Aabb random_box() {
    float r = uni(0, 1);
    float cx = uni(-200, 200), cy = uni(-200, 200), hx, hy;
    if (r < 0.05f) {  // much larger than a cell: the large list
      hx = uni(40, 400), hy = uni(40, 400);
    } else if (r < 0.1f) {  // a few cells wide
      hx = uni(5, 20), hy = uni(1, 5);
    } else if (r < 0.15f) {  // far outside the usual area
      cx = uni(-1, 1) * 1e7f, cy = uni(-1, 1) * 3e9f, hx = hy = uni(0.5f, 3);
    } else if (r < 0.35f) {  // a crowd in a few cells: buckets spill over
      cx = uni(-6, 6), cy = uni(-6, 6), hx = uni(0.2f, 2), hy = uni(0.2f, 2);
    } else {
      hx = uni(0.5f, 3), hy = uni(0.5f, 3);
    }
    return {cx - hx, cy - hy, cx + hx, cy + hy};
  }

  // Everything the scan finds, each once, and nothing beyond what comes within the
  // margin that a moved box is kept with.
  void expect_same(Grid& g, const Model& m, const Aabb& q) {
    auto got = ask(g, q);
    std::string where = "query [" + std::to_string(q.x0) + ", " + std::to_string(q.y0) + "] - [" +
                        std::to_string(q.x1) + ", " + std::to_string(q.y1) + "]";
    ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "twice: " << where;
    auto want = m.query(q);
    ASSERT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end())) << where;
    max_margin = std::max(max_margin, 2 * g.margin());
    const float mg = max_margin;  // boxes kept before a change of cell size keep their room
    for (uint32_t id : got) {
      const Aabb& b = m.boxes.at(id);
      ASSERT_TRUE(aabb_overlap({b.x0 - mg, b.y0 - mg, b.x1 + mg, b.y1 + mg}, q))
          << "found " << id << " too far away, " << where;
    }
  }

  void check_all(Grid& g, const Model& m) {
    for (int i = 0; i < 60; ++i) expect_same(g, m, random_box());
    // Queries that cover the whole area, and one at each stored box.
    expect_same(g, m, {-1e10f, -1e10f, 1e10f, 1e10f});
    for (auto& [id, b] : m.boxes)
      if (aabb_finite(b)) expect_same(g, m, b);
  }
};

TEST_F(GridVsScan, ThroughInsertsMovesAndRemovals) {
  Grid g(8);
  Model m;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (uint32_t id = 0; id < 400; ++id) {
    Aabb b = id % 97 == 5 ? Aabb{nan, 0, 1, 1} : random_box();
    g.insert(id, b);
    m.boxes[id] = b;
  }
  check_all(g, m);
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 150; ++k) {
      uint32_t id = std::uniform_int_distribution<uint32_t>(0, 499)(rng);
      float op = uni(0, 1);
      if (op < 0.2f) {
        g.remove(id);
        m.boxes.erase(id);
      } else if (op < 0.6f && m.boxes.count(id)) {
        // A small step, which mostly stays within its cells.
        Aabb b = m.boxes[id];
        float dx = uni(-1, 1), dy = uni(-1, 1);
        b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
        g.update(id, b);
        m.boxes[id] = b;
      } else {
        Aabb b = random_box();
        if (m.boxes.count(id))
          g.update(id, b);
        else
          g.insert(id, b);
        m.boxes[id] = b;
      }
    }
    if (round == 3) g.set_cell_size(3);
    check_all(g, m);
  }
  for (auto& [id, b] : m.boxes) EXPECT_TRUE(g.contains(id));
  EXPECT_FALSE(g.contains(100000));
}

TEST_F(GridVsScan, EntryGrowsIntoTheLargeListAndBack) {
  Grid g(4);
  Model m;
  m.boxes[0] = {0, 0, 1, 1};
  m.boxes[1] = {10, 10, 11, 11};
  for (auto& [id, b] : m.boxes) g.insert(id, b);
  m.boxes[0] = {-100, -100, 100, 100};
  g.update(0, m.boxes[0]);
  EXPECT_EQ(g.large_count(), 1u);
  check_all(g, m);
  m.boxes[0] = {20, 20, 21, 21};
  g.update(0, m.boxes[0]);
  EXPECT_EQ(g.large_count(), 0u);
  check_all(g, m);
  EXPECT_EQ(ask(g, {20.5f, 20.5f, 20.5f, 20.5f}), std::vector<uint32_t>{0});
}

// A mover's own query kept from frame to frame must hand out what a fresh query would,
// in the same order (the contact pass makes its pairs in that order), however the entries
// in its cells change meanwhile.
TEST_F(GridVsScan, KeptOwnQueryMatchesAFreshOneInOrder) {
  Grid g(8);
  Model m;
  for (uint32_t id = 0; id < 300; ++id) {
    const float cx = uni(-30, 30), cy = uni(-30, 30), h = uni(0.3f, 2.5f);
    m.boxes[id] = {cx - h, cy - h, cx + h, cy + h};
    g.insert(id, m.boxes[id]);
  }
  constexpr uint32_t kMovers = 40;
  std::vector<Grid::Memo> memo(kMovers);
  const auto vel = velocities(kMovers);
  for (int frame = 0; frame < 300; ++frame) {
    for (uint32_t id = 0; id < kMovers; ++id) {
      Aabb& b = m.boxes[id];
      b = {b.x0 + vel[id].first, b.y0 + vel[id].second, b.x1 + vel[id].first,
           b.y1 + vel[id].second};
      g.update(id, b);
    }
    // Now and then the cells change under the movers: an entry leaves, comes back
    // elsewhere, jumps, or the grid changes its cell size.
    if (frame % 7 == 3) {
      uint32_t id = std::uniform_int_distribution<uint32_t>(kMovers, 299)(rng);
      g.remove(id);
      const float cx = uni(-30, 30), cy = uni(-30, 30);
      m.boxes[id] = {cx - 1, cy - 1, cx + 1, cy + 1};
      if (frame % 2) g.insert(id, m.boxes[id]);
      else m.boxes.erase(id);
    }
    if (frame == 150) g.set_cell_size(5);
    for (uint32_t id = 0; id < kMovers; ++id) {
      const Aabb q = m.boxes[id];
      std::vector<uint32_t> kept, fresh;
      g.query_own(id, q, memo[id], [&](uint32_t o) { kept.push_back(o); });
      g.query(q, [&](uint32_t o) { fresh.push_back(o); });
      auto sorted = kept;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
          << "twice, frame " << frame << " mover " << id;
      // Its own kept box and theirs may each spare 2 margins; the room before the change.
      const float mg = 4 * 8 * Grid::kMarginShare + 1e-3f;
      for (uint32_t o : kept) {
        ASSERT_TRUE(m.boxes.count(o)) << "gone, yet found: " << o;
        const Aabb& b = m.boxes.at(o);
        ASSERT_TRUE(aabb_overlap({b.x0 - mg, b.y0 - mg, b.x1 + mg, b.y1 + mg}, q))
            << "found " << o << " too far away, frame " << frame;
      }
      auto touching = [&](std::vector<uint32_t> v) {
        std::erase_if(v, [&](uint32_t o) { return !aabb_overlap(m.boxes.at(o), q); });
        return v;
      };
      ASSERT_EQ(touching(kept), touching(fresh)) << "frame " << frame << " mover " << id;
    }
  }
}

// The kept query in its own order (the walk of the mover's kept cells) must hand out the
// same set as a fresh query while anything in those cells changes: neighbours stepping in,
// out and about inside them, leaving and coming back, a crowd too large to keep, a change
// of cell size.
TEST_F(GridVsScan, KeptQueryMatchesAFreshOneAsASet) {
  Grid g(8);
  Model m;
  for (uint32_t id = 0; id < 300; ++id) {
    const bool crowd = id >= 280;  // one cell with more than a memo holds
    const float cx = crowd ? uni(2, 6) : uni(-30, 30), cy = crowd ? uni(2, 6) : uni(-30, 30);
    const float h = crowd ? 0.5f : uni(0.3f, 2.5f);
    m.boxes[id] = {cx - h, cy - h, cx + h, cy + h};
    g.insert(id, m.boxes[id]);
  }
  constexpr uint32_t kMovers = 40;
  std::vector<Grid::Memo> memo(kMovers);
  const auto vel = velocities(kMovers);
  auto step = [&](uint32_t id, float dx, float dy) {
    Aabb& b = m.boxes[id];
    b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
    g.update(id, b);
  };
  for (int frame = 0; frame < 300; ++frame) {
    for (uint32_t id = 0; id < kMovers; ++id) step(id, vel[id].first, vel[id].second);
    // Standing neighbours nudged: mostly inside their kept boxes, now and then past them.
    for (int k = 0; k < 5; ++k) {
      uint32_t id = std::uniform_int_distribution<uint32_t>(kMovers, 299)(rng);
      if (m.boxes.count(id)) step(id, uni(-1.5f, 1.5f), uni(-1.5f, 1.5f));
    }
    if (frame % 5 == 2) {
      uint32_t id = std::uniform_int_distribution<uint32_t>(kMovers, 299)(rng);
      g.remove(id);
      m.boxes.erase(id);
      if (frame % 3) {
        const float cx = uni(-30, 30), cy = uni(-30, 30);
        m.boxes[id] = {cx - 1, cy - 1, cx + 1, cy + 1};
        g.insert(id, m.boxes[id]);
      }
    }
    if (frame == 150) g.set_cell_size(5);
    for (uint32_t id = 0; id < kMovers; ++id) {
      const Aabb q = m.boxes[id];
      std::vector<uint32_t> kept, fresh;
      g.query_kept(id, q, memo[id], [&](uint32_t o) { kept.push_back(o); });
      g.query(q, [&](uint32_t o) { fresh.push_back(o); });
      auto touching = [&](std::vector<uint32_t> v) {
        for (uint32_t o : v) EXPECT_TRUE(m.boxes.count(o)) << "gone, yet found: " << o;
        std::erase_if(v, [&](uint32_t o) { return !aabb_overlap(m.boxes.at(o), q); });
        std::sort(v.begin(), v.end());
        return v;
      };
      const auto set = touching(kept);
      ASSERT_TRUE(std::adjacent_find(set.begin(), set.end()) == set.end())
          << "twice, frame " << frame << " mover " << id;
      ASSERT_EQ(set, touching(fresh)) << "frame " << frame << " mover " << id;
    }
  }
}

// A move to other cells leaves every bucket in the order that taking the entry out and
// putting it in again leaves it: the order a fresh query meets entries in, which numbers new
// contacts. Through crowded cells whose buckets spill, and cells the move keeps.
TEST_F(GridVsScan, MoveToOtherCellsLeavesTheOrderOfTakingOutAndPuttingIn) {
  Grid g(8), h(8);
  std::vector<Aabb> boxes;
  for (uint32_t id = 0; id < 300; ++id) {
    const float cx = uni(-20, 20), cy = uni(-20, 20), r = uni(0.3f, 6);
    boxes.push_back({cx - r, cy - r, cx + r, cy + r});
    g.insert(id, boxes[id]);
    h.insert(id, boxes[id]);
  }
  auto cells = [](const Aabb& b) {
    auto c = [](float v) { return static_cast<int>(std::floor(v / 8)); };
    return std::vector<int>{c(b.x0), c(b.y0), c(b.x1), c(b.y1)};
  };
  auto in_order = [](Grid& grid, const Aabb& q) {
    std::vector<uint32_t> out;
    grid.query(q, [&](uint32_t id) { out.push_back(id); });
    return out;
  };
  constexpr uint32_t kMovers = 60;
  const auto vel = velocities(kMovers);
  int moved_on = 0;
  for (int frame = 0; frame < 150; ++frame) {
    for (uint32_t id = 0; id < kMovers; ++id) {
      Aabb& b = boxes[id];
      const float dx = 4 * vel[id].first, dy = 4 * vel[id].second;
      b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
      const Aabb before = g.box(id);
      if (g.update(id, b) || cells(g.box(id)) == cells(before)) {
        h.update(id, b);
        continue;
      }
      ++moved_on;
      h.remove(id);
      h.insert(id, g.box(id));
    }
    for (int k = 0; k < 10; ++k) {
      const float cx = uni(-25, 25), cy = uni(-25, 25), r = uni(1, 12);
      const Aabb q{cx - r, cy - r, cx + r, cy + r};
      ASSERT_EQ(in_order(g, q), in_order(h, q)) << "frame " << frame;
    }
  }
  EXPECT_GT(moved_on, 500);
}

// The queries that leave the entry itself out hand out everything else the plain ones do,
// in the same order: from a memo, from a crowd too large to keep, for an entry on the large
// list and one whose cells just changed.
TEST_F(GridVsScan, QueriesOfOthersLeaveOutOnlyTheEntryItself) {
  Grid g(8);
  Model m;
  for (uint32_t id = 0; id < 300; ++id) {
    const bool crowd = id >= 280 || id == 1;  // mover 1 starts in a crowd too large to keep
    const float cx = crowd ? uni(2, 6) : uni(-30, 30), cy = crowd ? uni(2, 6) : uni(-30, 30);
    const float h = id == 0 ? 300.f : crowd ? 0.5f : uni(0.3f, 2.5f);  // 0: a large entry
    m.boxes[id] = {cx - h, cy - h, cx + h, cy + h};
    g.insert(id, m.boxes[id]);
  }
  constexpr uint32_t kMovers = 40;
  std::vector<Grid::Memo> memo(kMovers), memo_others(kMovers);
  const auto vel = velocities(kMovers);
  for (int frame = 0; frame < 200; ++frame) {
    drift(g, m, vel);
    if (frame == 100) g.set_cell_size(5);
    for (uint32_t id = 0; id < kMovers; ++id) {
      const Aabb q = m.boxes[id];
      auto without_self = [&](std::vector<uint32_t> v) {
        std::erase(v, id);
        return v;
      };
      std::vector<uint32_t> own, own_others, kept, kept_others;
      g.query_own(id, q, memo[id], [&](uint32_t o) { own.push_back(o); });
      g.query_own_others(id, q, memo_others[id], [&](uint32_t o) { own_others.push_back(o); });
      g.query_kept(id, q, memo[id], [&](uint32_t o) { kept.push_back(o); });
      g.query_kept_others(id, q, memo_others[id], [&](uint32_t o) { kept_others.push_back(o); });
      ASSERT_EQ(own_others, without_self(own)) << "frame " << frame << " mover " << id;
      ASSERT_EQ(kept_others, without_self(kept)) << "frame " << frame << " mover " << id;
      ASSERT_NE(std::find(own.begin(), own.end(), id), own.end()) << "itself, frame " << frame;
    }
  }
}

}  // namespace
