// The broadphase: a uniform grid of square cells, stored as a hash of cell coordinates so
// that it has no edges (a collider far outside the usual area simply lands in a cell of
// its own). Each entry sits in every cell its box covers; an entry that would cover more
// than kMaxCells cells is kept on a short list of large entries instead, which every query
// also checks. Entries that never move are bucketed once; moving one re-buckets it only
// when the range of cells it covers changes.
//
// Ids are small integers chosen by the caller (slot numbers); the grid keeps each entry's
// box, so a query hands out only ids whose box overlaps the query box, each once. A
// bucket holds each entry at most once, whatever number of its cells share the bucket.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/physics2d/shapes.h"

namespace eng::physics2d {

class Grid {
 public:
  static constexpr int64_t kMaxCells = 64;
  // The room left around a box that moved, as a share of the cell side.
  static constexpr float kMarginShare = 1.f / 8;

  explicit Grid(float cell_size = 8.f);

  float cell_size() const { return cell_; }
  // Re-buckets every entry.
  void set_cell_size(float s);

  // A box that is not finite is kept but never found. insert keeps the box as given;
  // update keeps it while the new box fits inside with at most 2 * margin() to spare on
  // each side, and otherwise keeps the new box grown by margin() on each side; it returns
  // whether the box stayed under the kept one (and so is finite).
  void insert(uint32_t id, const Aabb& box);
  bool update(uint32_t id, const Aabb& box) {
    // Still inside the box it is kept under, and that box not grown loose (a shape that
    // shrank, or jumped inside a large old box): nothing to do, the common case for a mover,
    // so it is tested here without a call. A box inside a kept one is finite, as every box
    // kept in cells or on the large list is.
    if (id < known_) {
      const Entry& e = entries_[id];
      if ((e.where == Cells || e.where == Large) && kept_fits(e.box, box)) return true;
    }
    rebucket(id, box);
    return false;
  }
  float margin() const { return margin_; }
  void remove(uint32_t id);
  bool contains(uint32_t id) const { return id < entries_.size() && entries_[id].where != None; }
  const Aabb& box(uint32_t id) const { return entries_[id].box; }

  // Calls f(id) once for every entry whose kept box overlaps `q`: every entry whose last
  // given box overlaps it, and maybe some that come within 2 * margin(). f must not change
  // the grid.
  template <class F>
  void query(const Aabb& q, F&& f) const;

 private:
  struct Range {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Range&) const = default;
    int64_t cells() const { return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1); }
  };

 public:
  // What an entry's own query found in its cells, kept for the next one: while the entry
  // stays under the same kept box and none of the buckets of its cells changed, the ids are
  // handed out again without reading the buckets. Each entry carries the edit count of the
  // last change to a bucket it sits in, so checking that is one compare, not one per cell.
  struct alignas(64) Memo {
    static constexpr uint32_t kIds = 12;
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kMany = UINT32_MAX - 1;
    uint32_t at = 0;  // edits() when taken
    uint32_t epoch = 0;
    uint32_t n = kNone;  // kNone: nothing kept; kMany: more than kIds, so none kept
    // The entry itself is not kept among the ids (a caller that passes over it would test
    // it every time), only where the walk met it: before ids[self] (kNone: not met).
    uint32_t self = kNone;
    uint32_t ids[kIds];  // the others, in the order a walk of the entry's cells meets them
  };
  // query(q, f) for the entry `id` itself, whose kept box holds q (it was just updated
  // with q): hands out every entry whose last given box overlaps q in the same order as
  // query(q, f) would, and maybe some that come within 4 * margin() (its kept box may
  // spare 2 margins around q, and theirs 2 around them).
  template <class F>
  void query_own(uint32_t id, const Aabb& q, Memo& m, F&& f) { own<true>(id, q, m, f); }
  // The same entries as query_own, in an order of their own: the walk
  // of the entry's kept cells, which spares working out the cells of q. For a caller to
  // whom the order matters only now and then (it can ask query_own then).
  template <class F>
  void query_kept(uint32_t id, const Aabb& q, Memo& m, F&& f) { kept<true>(id, q, m, f); }
  // The same two, leaving out the entry itself.
  template <class F>
  void query_own_others(uint32_t id, const Aabb& q, Memo& m, F&& f) { own<false>(id, q, m, f); }
  template <class F>
  void query_kept_others(uint32_t id, const Aabb& q, Memo& m, F&& f) { kept<false>(id, q, m, f); }

  size_t large_count() const { return large_.size(); }

  // Asks the memory for the buckets that the entry's own query will mostly read (those of
  // its kept box, which holds its box; a mover mostly stays under it), so that a caller
  // walking many queries can hide the wait behind the work on the ones before. The kept
  // range spares working out a range from a box.
  void prefetch(uint32_t id) const {
    if (id >= known_) return;
    const Entry& e = entries_[id];
    if (e.where != Cells || e.range.cells() > 9) return;
    for (int32_t y = e.range.y0; y <= e.range.y1; ++y)
      for (int32_t x = e.range.x0; x <= e.range.x1; ++x) __builtin_prefetch(&bucket(x, y));
  }

 private:
  // `kept` holds `box`, and `box` grown by 2 * margin() holds `kept`. Runs for every mover,
  // so on x86 the eight compares are two vector compares; the negated upper corners turn
  // every one into a "lower or equal" (negation is exact, and -(a + m) is -a - m exactly,
  // so each compare sees the same numbers as the plain form below, NaN failing alike).
  bool kept_fits(const Aabb& kept, const Aabb& box) const {
#if defined(__SSE__)
    const __m128 flip = _mm_set_ps(-0.f, -0.f, 0.f, 0.f);
    const __m128 k = _mm_xor_ps(_mm_loadu_ps(&kept.x0), flip);
    const __m128 b = _mm_xor_ps(_mm_loadu_ps(&box.x0), flip);
    const __m128 in = _mm_and_ps(_mm_cmple_ps(k, b), _mm_cmple_ps(_mm_sub_ps(b, _mm_set1_ps(2 * margin_)), k));
    return _mm_movemask_ps(in) == 0xF;
#else
    const float m = 2 * margin_;
    return aabb_contains(kept, box) &&
           aabb_contains({box.x0 - m, box.y0 - m, box.x1 + m, box.y1 + m}, kept);
#endif
  }
  enum Where : uint8_t { None, Hidden, Cells, Large };
  struct Entry {
    Aabb box;
    Range range;
    Where where = None;
    uint32_t large_index = 0;
    uint32_t changed = 0;  // edits_ when a bucket it sits in last changed
  };
  // A bucket holds a copy of each box, and the first cell of its range, so a query reads
  // one contiguous run per cell and tells a repeat by two integer compares.
  struct Item {
    Aabb box;
    uint32_t id;
    int32_t x0, y0;
  };
  // One cache line: the first items of a cell come with its header, and only crowded
  // cells send a query on to their spill list.
  struct alignas(64) Bucket {
    static constexpr uint32_t kInline = 2;
    uint32_t n = 0;      // items, inline and spilled
    uint32_t spill = 0;  // 1 + index into spills_, or 0
    Item items[kInline];
  };
  static_assert(sizeof(Bucket) == 64);
  Item* find_item(Bucket& b, uint32_t id);
  void push_item(Bucket& b, const Item& it);
  void erase_item(Bucket& b, Item* it);
  template <class F>
  void each_item(const Bucket& b, F&& f) const {
    const uint32_t in = b.n < Bucket::kInline ? b.n : Bucket::kInline;
    for (uint32_t i = 0; i < in; ++i) f(b.items[i]);
    if (b.spill)
      for (const Item& it : spills_[b.spill - 1]) f(it);
  }

  // Cells are clamped far beyond any play area so the cell arithmetic never overflows.
  static constexpr float kCellLimit = 1 << 29;
  int32_t cell_of(float v) const {
    // Truncate, then step down for negatives: std::floor is a library call on the baseline
    // x86-64 target, and this runs four times per query.
    // Written as a max and a min, which compile to one instruction each.
    float c = v * inv_cell_;
    c = c > -kCellLimit ? c : -kCellLimit;
    c = c < kCellLimit ? c : kCellLimit;
    int32_t i = static_cast<int32_t>(c);
    return i - (c < static_cast<float>(i));
  }
  [[gnu::always_inline]] Range range_of(const Aabb& b) const {
    return {cell_of(b.x0), cell_of(b.y0), cell_of(b.x1), cell_of(b.y1)};
  }
  // Cells of one row land in neighbouring buckets (a query reads them together); rows are
  // spread by Fibonacci hashing.
  size_t bucket_index(int32_t x, int32_t y) const {
    uint32_t row = (uint32_t(y) * 0x9E3779B1u) >> shift_;
    return (row + uint32_t(x)) & mask_;
  }
  const Bucket& bucket(int32_t x, int32_t y) const { return buckets_[bucket_index(x, y)]; }
  Bucket& bucket(int32_t x, int32_t y) { return buckets_[bucket_index(x, y)]; }
  // A bucket's contents changed: the memos of the entries in it whose kept boxes overlap
  // `a` or `b` are stale (called with the entry that leaves or joins it still or already in
  // it). A memo holds only entries whose kept boxes overlap its own, in the walk's order, so
  // a change reaches it only through an entry that overlaps it: the one that joins or
  // leaves (its box before and after), and the one an erase moves into the hole. The others
  // keep their memos, which in a crowd spares most re-walks.
  void stamp(const Bucket& bk, const Aabb& a, const Aabb& b) {
    if (++edits_ == 0) restart_edits();
    each_item(bk, [&](const Item& it) {
      if (aabb_overlap(it.box, a) || aabb_overlap(it.box, b)) entries_[it.id].changed = edits_;
    });
  }
  // The count wrapped: every memo taken before is stale, and every entry unchanged since.
  void restart_edits();
  // The memo of the entry in cells, taken again if stale: false when it holds too many.
  bool kept_ids(uint32_t id, Memo& m);
  // query_own and query_kept, with or without the entry itself.
  template <bool kSelf, class F>
  void own(uint32_t id, const Aabb& q, Memo& m, F& f);
  template <bool kSelf, class F>
  void kept(uint32_t id, const Aabb& q, Memo& m, F& f);
  // A fresh query, with or without the entry itself.
  template <bool kSelf, class F>
  void fresh(uint32_t id, const Aabb& q, F& f) const {
    if constexpr (kSelf)
      query(q, f);
    else
      query(q, [&](uint32_t o) __attribute__((always_inline)) {
        if (o != id) f(o);
      });
  }
  // The kept ids and the large entries that overlap q.
  template <bool kSelf, class F>
  void hand_out_kept(uint32_t id, const Aabb& q, const Memo& m, F& f) const {
    for (uint32_t i = 0; i < m.n; ++i) {
      if constexpr (kSelf)
        if (i == m.self) f(id);
      f(m.ids[i]);
    }
    if constexpr (kSelf)
      if (m.self == m.n) f(id);
    for (uint32_t l : large_)
      if (aabb_overlap(entries_[l].box, q)) f(l);
  }
  template <class F>
  void each_first(const Range& r, F&& f) const {
    for (int32_t y = r.y0; y <= r.y1; ++y)
      for (int32_t x = r.x0; x <= r.x1; ++x)
        each_item(bucket(x, y), [&](const Item& it) {
          // Only from the first cell that it and the range share, so an entry covering
          // several of its cells (or met in a shared bucket) comes once.
          if (std::max(it.x0, r.x0) == x && std::max(it.y0, r.y0) == y) f(it);
        });
  }
  void rebucket(uint32_t id, const Aabb& box);  // update() for a box that left its kept one
  // An entry in cells to the kept box `kept` over other cells `r`, the buckets left in the
  // order unplace() and place() would leave them (a fresh query's order numbers new contacts).
  void move_cells(uint32_t id, const Aabb& kept, const Range& r);
  void place(uint32_t id);    // into cells or the large list, from its box
  void unplace(uint32_t id);  // out of wherever it is
  void fill(uint32_t id);     // its cells, once per bucket
  void resize_buckets(size_t n);

  float cell_, inv_cell_, margin_;
  std::vector<Entry> entries_;
  // entries_.size(), kept: the vector works it out with a division (an entry is 44 bytes),
  // and the mover's update, prefetch and kept query each ask.
  uint32_t known_ = 0;
  std::vector<Bucket> buckets_;
  uint32_t edits_ = 0, epoch_ = 0;
  std::vector<std::vector<Item>> spills_;
  std::vector<uint32_t> free_spills_;
  uint32_t mask_ = 0, shift_ = 0;
  size_t bucketed_ = 0;  // cell entries, to keep the buckets about half full
  std::vector<uint32_t> large_;
};

template <class F>
void Grid::query(const Aabb& q, F&& f) const {
  if (!aabb_finite(q)) return;
  Range r = range_of(q);
  if (r.cells() > kMaxCells) {
    // A query wider than the grid is meant for: look at every entry.
    for (uint32_t id = 0; id < entries_.size(); ++id) {
      const Entry& e = entries_[id];
      if ((e.where == Cells || e.where == Large) && aabb_overlap(e.box, q)) f(id);
    }
    return;
  }
  each_first(r, [&](const Item& it) {
    if (aabb_overlap(it.box, q)) f(it.id);
  });
  for (uint32_t id : large_)
    if (aabb_overlap(entries_[id].box, q)) f(id);
}

inline bool Grid::kept_ids(uint32_t id, Memo& m) {
  const Entry& e = entries_[id];
  // A crowd too large to keep is known as such until its cells change, so the caller's
  // fresh walk is its only one.
  if (m.n != Memo::kNone && m.at >= e.changed && m.epoch == epoch_) return m.n != Memo::kMany;
  // Those that overlap the entry's kept box: every one that can overlap its box while the
  // entry stays under that box.
  m.at = edits_;
  m.epoch = epoch_;
  m.n = 0;
  m.self = Memo::kNone;
  each_first(e.range, [&](const Item& it) {
    if (m.n == Memo::kMany || !aabb_overlap(it.box, e.box)) return;
    if (it.id == id)
      m.self = m.n;
    else if (m.n < Memo::kIds)
      m.ids[m.n++] = it.id;
    else
      m.n = Memo::kMany;  // too many to keep
  });
  return m.n != Memo::kMany;
}

template <bool kSelf, class F>
void Grid::own(uint32_t id, const Aabb& q, Memo& m, F& f) {
  // The walk of the entry's own cells meets the others in the order a walk of q's cells
  // does when the two are the same cells.
  if (!aabb_finite(q) || id >= known_ || entries_[id].where != Cells ||
      !(range_of(q) == entries_[id].range) || !kept_ids(id, m))
    return fresh<kSelf>(id, q, f);
  hand_out_kept<kSelf>(id, q, m, f);
}

template <bool kSelf, class F>
void Grid::kept(uint32_t id, const Aabb& q, Memo& m, F& f) {
  // An entry in cells holds a finite box, and so does q inside it.
  if (id >= known_ || entries_[id].where != Cells || !kept_ids(id, m)) return fresh<kSelf>(id, q, f);
  hand_out_kept<kSelf>(id, q, m, f);
}

}  // namespace eng::physics2d
