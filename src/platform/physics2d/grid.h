// The broadphase: a uniform grid of square cells, stored as a hash of cell coordinates so
// that it has no edges (a collider far outside the usual area simply lands in a cell of
// its own). Each entry sits in every cell its box covers; an entry that would cover more
// than kMaxCells cells is kept on a short list of large entries instead, which every query
// also checks. Entries that never move are bucketed once; moving one re-buckets it only
// when the range of cells it covers changes.
//
// Ids are small integers chosen by the caller (slot numbers); the grid keeps each entry's
// box, so a query hands out only ids whose box overlaps the query box, each once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics2d/shapes.h"

namespace eng::physics2d {

class Grid {
 public:
  static constexpr int64_t kMaxCells = 64;

  explicit Grid(float cell_size = 8.f);

  float cell_size() const { return cell_; }
  // Re-buckets every entry.
  void set_cell_size(float s);

  // A box that is not finite is kept but never found.
  void insert(uint32_t id, const Aabb& box);
  void update(uint32_t id, const Aabb& box);
  void remove(uint32_t id);
  bool contains(uint32_t id) const { return id < entries_.size() && entries_[id].where != None; }
  const Aabb& box(uint32_t id) const { return entries_[id].box; }

  // Calls f(id) once for every entry whose box overlaps `q`. f must not change the grid.
  template <class F>
  void query(const Aabb& q, F&& f);

  size_t large_count() const { return large_.size(); }

 private:
  enum Where : uint8_t { None, Hidden, Cells, Large };
  struct Range {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Range&) const = default;
    int64_t cells() const { return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1); }
  };
  struct Entry {
    Aabb box;
    Range range;
    Where where = None;
    uint32_t large_index = 0;
  };

  Range range_of(const Aabb& b) const;
  int32_t cell_of(float v) const;
  std::vector<uint32_t>& bucket(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    return buckets_[h & mask_];
  }
  void place(uint32_t id);    // into cells or the large list, from its box
  void unplace(uint32_t id);  // out of wherever it is
  void grow();

  float cell_, inv_cell_;
  std::vector<Entry> entries_;
  std::vector<std::vector<uint32_t>> buckets_;
  uint32_t mask_ = 0;
  size_t bucketed_ = 0;  // cell entries, to keep the hash about half full
  std::vector<uint32_t> large_;
  std::vector<uint32_t> seen_;  // per id: the query that last handed it out
  uint32_t query_ = 0;
};

template <class F>
void Grid::query(const Aabb& q, F&& f) {
  if (!aabb_finite(q)) return;
  if (++query_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    query_ = 1;
  }
  Range r = range_of(q);
  if (r.cells() > kMaxCells) {
    // A query wider than the grid is meant for: look at every entry.
    for (uint32_t id = 0; id < entries_.size(); ++id) {
      const Entry& e = entries_[id];
      if ((e.where == Cells || e.where == Large) && aabb_overlap(e.box, q)) f(id);
    }
    return;
  }
  for (int32_t y = r.y0; y <= r.y1; ++y) {
    for (int32_t x = r.x0; x <= r.x1; ++x) {
      for (uint32_t id : bucket(x, y)) {
        if (seen_[id] == query_) continue;
        seen_[id] = query_;
        if (aabb_overlap(entries_[id].box, q)) f(id);
      }
    }
  }
  for (uint32_t id : large_)
    if (aabb_overlap(entries_[id].box, q)) f(id);
}

}  // namespace eng::physics2d
