#include "platform/physics2d/grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace eng::physics2d {

Grid::Item* Grid::find_item(Bucket& b, uint32_t id) {
  const uint32_t in = std::min(b.n, Bucket::kInline);
  for (uint32_t i = 0; i < in; ++i)
    if (b.items[i].id == id) return &b.items[i];
  if (b.spill)
    for (Item& it : spills_[b.spill - 1])
      if (it.id == id) return &it;
  return nullptr;
}

void Grid::push_item(Bucket& b, const Item& it) {
  if (b.n < Bucket::kInline) {
    b.items[b.n++] = it;
    stamp(b, it.box, it.box);
    return;
  }
  if (!b.spill) {
    if (!free_spills_.empty()) {
      b.spill = free_spills_.back() + 1;
      free_spills_.pop_back();
    } else {
      spills_.emplace_back();
      b.spill = static_cast<uint32_t>(spills_.size());
    }
  }
  spills_[b.spill - 1].push_back(it);
  ++b.n;
  stamp(b, it.box, it.box);
}

void Grid::restart_edits() {
  ++epoch_;
  for (Entry& e : entries_) e.changed = 0;
  edits_ = 1;
}

void Grid::erase_item(Bucket& b, Item* it) {
  Item* last;
  if (b.n > Bucket::kInline)
    last = &spills_[b.spill - 1].back();
  else
    last = &b.items[b.n - 1];
  stamp(b, it->box, last->box);  // the last one moves into the hole
  *it = *last;
  if (b.n > Bucket::kInline) {
    std::vector<Item>& sp = spills_[b.spill - 1];
    sp.pop_back();
    if (sp.empty()) {
      free_spills_.push_back(b.spill - 1);
      b.spill = 0;
    }
  }
  --b.n;
}

Grid::Grid(float cell_size) {
  cell_ = cell_size > 0 && std::isfinite(cell_size) ? cell_size : 8.f;
  inv_cell_ = 1.f / cell_;
  margin_ = cell_ * kMarginShare;
  resize_buckets(1024);
}

void Grid::set_cell_size(float s) {
  if (!(s > 0) || !std::isfinite(s) || s == cell_) return;
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < entries_.size(); ++id)
    if (entries_[id].where != None) ids.push_back(id);
  for (uint32_t id : ids) unplace(id);
  ++epoch_;
  cell_ = s;
  inv_cell_ = 1.f / s;
  margin_ = s * kMarginShare;
  for (uint32_t id : ids) place(id);
}

void Grid::insert(uint32_t id, const Aabb& box) {
  if (id >= entries_.size()) {
    entries_.resize(id + 1);
    known_ = id + 1;
  }
  if (entries_[id].where != None) unplace(id);
  entries_[id].box = box;
  place(id);
}

void Grid::rebucket(uint32_t id, const Aabb& box) {
  if (id >= known_ || entries_[id].where == None) return insert(id, box);
  Entry& e = entries_[id];
  auto grown = [&](float m) { return Aabb{box.x0 - m, box.y0 - m, box.x1 + m, box.y1 + m}; };
  const bool finite = aabb_finite(box);
  // Kept under a box with some room to move, so the next few frames' steps cost nothing.
  const Aabb kept = finite ? grown(margin_) : box;
  if (e.where == Cells && finite) {
    Range r = range_of(kept);
    if (r == e.range) {
      // One walk of each bucket both finds the entry's copy and stamps those it can alter;
      // one edit for all. The copy is written in its place, so every walk meets the
      // entry where it did: another's memo changes only if the entry's box comes to
      // overlap its box or ceases to, and the entry's own with its box.
      const Aabb old = e.box;
      e.box = kept;
      if (++edits_ == 0) restart_edits();
      e.changed = edits_;
      auto visit = [&](Item& it) {
        if (it.id == id) it.box = kept;
        if (aabb_overlap(it.box, old) != aabb_overlap(it.box, kept))
          entries_[it.id].changed = edits_;
      };
      for (int32_t y = r.y0; y <= r.y1; ++y)
        for (int32_t x = r.x0; x <= r.x1; ++x) {
          Bucket& b = bucket(x, y);
          const uint32_t in = std::min(b.n, Bucket::kInline);
          for (uint32_t i = 0; i < in; ++i) visit(b.items[i]);
          if (b.spill)
            for (Item& it : spills_[b.spill - 1]) visit(it);
        }
      return;
    }
    // To other cells, as the plain way below would go unless the buckets grow.
    if (r.cells() <= kMaxCells &&
        bucketed_ - static_cast<size_t>(e.range.cells()) + static_cast<size_t>(r.cells()) <=
            buckets_.size())
      return move_cells(id, kept, r);
  }
  if (e.where == Large && finite && range_of(kept).cells() > kMaxCells) {
    e.box = kept;
    return;
  }
  unplace(id);
  entries_[id].box = kept;
  place(id);
}

void Grid::move_cells(uint32_t id, const Aabb& kept, const Range& r) {
  Entry& e = entries_[id];
  const Aabb old = e.box;
  const Range was = e.range;
  const Item moved{kept, id, r.x0, r.y0};
  for (int32_t y = was.y0; y <= was.y1; ++y) {
    for (int32_t x = was.x0; x <= was.x1; ++x) {
      Bucket& b = bucket(x, y);
      Item* it = find_item(b, id);
      if (!it) continue;
      if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) {
        erase_item(b, it);
        continue;
      }
      // A cell it keeps: the erase would move the last item into the hole and the push put
      // the copy at the end. Both in place, with one walk that stamps what both would.
      Item* last = b.n > Bucket::kInline ? &spills_[b.spill - 1].back() : &b.items[b.n - 1];
      const Aabb displaced = last->box;
      if (++edits_ == 0) restart_edits();
      each_item(b, [&](const Item& i) {
        if (aabb_overlap(i.box, old) || aabb_overlap(i.box, displaced) || aabb_overlap(i.box, kept))
          entries_[i.id].changed = edits_;
      });
      *it = *last;
      *last = moved;
    }
  }
  bucketed_ += static_cast<size_t>(r.cells()) - static_cast<size_t>(was.cells());
  e.box = kept;
  e.range = r;
  fill(id);  // the cells it did not cover before
}

void Grid::remove(uint32_t id) {
  if (id >= entries_.size()) return;
  if (entries_[id].where != None) unplace(id);
  entries_[id].where = None;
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
    resize_buckets(std::bit_ceil(bucketed_ * 2));  // fills every entry in cells, this one too
    return;
  }
  fill(id);
}

void Grid::fill(uint32_t id) {
  const Entry& e = entries_[id];
  for (int32_t y = e.range.y0; y <= e.range.y1; ++y) {
    for (int32_t x = e.range.x0; x <= e.range.x1; ++x) {
      Bucket& b = bucket(x, y);
      if (!find_item(b, id)) push_item(b, {e.box, id, e.range.x0, e.range.y0});
    }
  }
}

void Grid::unplace(uint32_t id) {
  Entry& e = entries_[id];
  if (e.where == Cells) {
    for (int32_t y = e.range.y0; y <= e.range.y1; ++y) {
      for (int32_t x = e.range.x0; x <= e.range.x1; ++x) {
        Bucket& b = bucket(x, y);
        if (Item* it = find_item(b, id)) erase_item(b, it);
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

void Grid::resize_buckets(size_t n) {
  buckets_.assign(n, {});
  ++epoch_;
  spills_.clear();
  free_spills_.clear();
  mask_ = static_cast<uint32_t>(n - 1);
  shift_ = static_cast<uint32_t>(32 - std::countr_zero(n));
  for (uint32_t id = 0; id < entries_.size(); ++id)
    if (entries_[id].where == Cells) fill(id);
}

}  // namespace eng::physics2d
