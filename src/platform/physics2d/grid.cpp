#include "platform/physics2d/grid.h"

#include <algorithm>
#include <cmath>

namespace eng::physics2d {

namespace {
// Cell coordinates are clamped here, far beyond any play area, so that the cell
// arithmetic never overflows whatever the positions.
constexpr float kCellLimit = 1 << 29;
}  // namespace

Grid::Grid(float cell_size) {
  cell_ = cell_size > 0 && std::isfinite(cell_size) ? cell_size : 8.f;
  inv_cell_ = 1.f / cell_;
  buckets_.resize(1024);
  mask_ = 1023;
}

void Grid::set_cell_size(float s) {
  if (!(s > 0) || !std::isfinite(s) || s == cell_) return;
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < entries_.size(); ++id)
    if (entries_[id].where != None) ids.push_back(id);
  for (uint32_t id : ids) unplace(id);
  cell_ = s;
  inv_cell_ = 1.f / s;
  for (uint32_t id : ids) place(id);
}

int32_t Grid::cell_of(float v) const {
  float c = std::floor(v * inv_cell_);
  return static_cast<int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

Grid::Range Grid::range_of(const Aabb& b) const {
  return {cell_of(b.x0), cell_of(b.y0), cell_of(b.x1), cell_of(b.y1)};
}

void Grid::insert(uint32_t id, const Aabb& box) {
  if (id >= entries_.size()) {
    entries_.resize(id + 1);
    seen_.resize(id + 1, 0);
  }
  if (entries_[id].where != None) unplace(id);
  entries_[id].box = box;
  place(id);
}

void Grid::update(uint32_t id, const Aabb& box) {
  if (id >= entries_.size() || entries_[id].where == None) return insert(id, box);
  Entry& e = entries_[id];
  bool finite = aabb_finite(box);
  if (e.where == Cells && finite) {
    Range r = range_of(box);
    e.box = box;
    if (r == e.range) return;  // the common case: moved within its cells
    unplace(id);
    place(id);
    return;
  }
  if (e.where == Large && finite) {
    e.box = box;
    if (range_of(box).cells() > kMaxCells) return;
  }
  unplace(id);
  entries_[id].box = box;
  place(id);
}

void Grid::remove(uint32_t id) {
  if (id < entries_.size() && entries_[id].where != None) unplace(id);
  if (id < entries_.size()) entries_[id].where = None;
}

void Grid::place(uint32_t id) {
  Entry& e = entries_[id];
  if (!aabb_finite(e.box)) {
    e.where = Hidden;
    return;
  }
  e.range = range_of(e.box);
  if (e.range.cells() > kMaxCells) {
    e.where = Large;
    e.large_index = static_cast<uint32_t>(large_.size());
    large_.push_back(id);
    return;
  }
  e.where = Cells;
  bucketed_ += static_cast<size_t>(e.range.cells());
  if (bucketed_ > buckets_.size()) {
    grow();  // re-buckets everything placed so far, this entry too
    return;
  }
  for (int32_t y = e.range.y0; y <= e.range.y1; ++y)
    for (int32_t x = e.range.x0; x <= e.range.x1; ++x) bucket(x, y).push_back(id);
}

void Grid::unplace(uint32_t id) {
  Entry& e = entries_[id];
  if (e.where == Cells) {
    for (int32_t y = e.range.y0; y <= e.range.y1; ++y) {
      for (int32_t x = e.range.x0; x <= e.range.x1; ++x) {
        std::vector<uint32_t>& b = bucket(x, y);
        // One copy per cell: two cells of one entry may share a bucket.
        auto it = std::find(b.begin(), b.end(), id);
        if (it != b.end()) {
          *it = b.back();
          b.pop_back();
        }
      }
    }
    bucketed_ -= static_cast<size_t>(e.range.cells());
  } else if (e.where == Large) {
    uint32_t last = large_.back();
    large_[e.large_index] = last;
    entries_[last].large_index = e.large_index;
    large_.pop_back();
  }
  e.where = Hidden;
}

void Grid::grow() {
  // Keep at most one cell entry per bucket on average.
  size_t n = buckets_.size();
  while (n < bucketed_ * 2) n *= 2;
  buckets_.assign(n, {});
  mask_ = static_cast<uint32_t>(n - 1);
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    const Entry& e = entries_[id];
    if (e.where != Cells) continue;
    for (int32_t y = e.range.y0; y <= e.range.y1; ++y)
      for (int32_t x = e.range.x0; x <= e.range.x1; ++x) bucket(x, y).push_back(id);
  }
}

}  // namespace eng::physics2d
