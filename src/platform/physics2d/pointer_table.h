// A map from pointers to small values, looked up a few hundred times per frame (moved
// objects to their colliders). Open addressing with linear probing and backward-shift
// deletion: one probe into a flat array in the common case, no node to chase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::physics2d {

template <class V>
class PointerTable {
 public:
  V* find(const void* key) {
    if (n_ == 0) return nullptr;
    for (size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (e_[i].key == key) return &e_[i].value;
      if (!e_[i].key) return nullptr;
    }
  }
  const V* find(const void* key) const { return const_cast<PointerTable*>(this)->find(key); }

  // Inserts or overwrites.
  void put(const void* key, V value) {
    if ((n_ + 1) * 4 > e_.size() * 3) grow();
    for (size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (e_[i].key == key) {
        e_[i].value = value;
        return;
      }
      if (!e_[i].key) {
        e_[i] = {key, value};
        ++n_;
        return;
      }
    }
  }

  bool erase(const void* key) {
    if (n_ == 0) return false;
    size_t i = hash(key) & mask_;
    while (e_[i].key != key) {
      if (!e_[i].key) return false;
      i = (i + 1) & mask_;
    }
    // Pull later entries of the probe run back over the hole, so lookups never need
    // tombstones.
    for (size_t j = (i + 1) & mask_; e_[j].key; j = (j + 1) & mask_) {
      size_t home = hash(e_[j].key) & mask_;
      bool movable = (j > i) ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        e_[i] = e_[j];
        i = j;
      }
    }
    e_[i] = {};
    --n_;
    return true;
  }

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  void clear() {
    e_.clear();
    n_ = 0;
    mask_ = 0;
  }

 private:
  struct Entry {
    const void* key = nullptr;
    V value{};
  };

  static size_t hash(const void* p) {
    uint64_t x = reinterpret_cast<uintptr_t>(p);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<size_t>(x);
  }

  void grow() {
    std::vector<Entry> old;
    old.swap(e_);
    e_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    mask_ = e_.size() - 1;
    n_ = 0;
    for (const Entry& x : old)
      if (x.key) put(x.key, x.value);
  }

  std::vector<Entry> e_;
  size_t n_ = 0;
  size_t mask_ = 0;
};

}  // namespace eng::physics2d
