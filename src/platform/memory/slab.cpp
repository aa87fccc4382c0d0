#include "platform/memory/slab.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#endif

namespace eng::detail {

#if defined(__SANITIZE_ADDRESS__)

// On a cache line like the store's blocks of 64 bytes: scene objects ask for it.
void* slab_alloc(std::size_t size) { return ::operator new(size, std::align_val_t{64}); }
void slab_free(void* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t{64}); }
void* slab_alloc_apart(std::size_t size) { return ::operator new(size); }
void slab_free_apart(void* p, std::size_t) noexcept { ::operator delete(p); }

#else

namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t);  // 16: what new promises
constexpr std::size_t kLargest = 1024;                       // beyond: the general heap
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kRun = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::vector<char*> runs;  // in the order they were taken
  size_t run = 0;           // the one `next` cuts from
  size_t live = 0;
};

#if defined(__linux__)
// Runs are cut from 2 MiB chunks the kernel is asked to back with huge pages. A frame
// hops across thousands of objects and components; with 4 KiB pages nearly every hop past
// the cache also misses the TLB, and in a virtual machine a page walk costs as much again
// as the miss itself. If the kernel says no, the chunk still works with small pages.
char* take_run() {
  constexpr std::size_t kChunk = 2 * 1024 * 1024;
  static char* next = nullptr;
  static char* end = nullptr;
  if (next == end) {
    // Twice the size, so that an aligned chunk lies inside; the rest goes back.
    void* m = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    char* raw = static_cast<char*>(m);
    char* start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + kChunk - 1) & ~(kChunk - 1));
    if (start > raw) munmap(raw, static_cast<std::size_t>(start - raw));
    if (start + kChunk < raw + 2 * kChunk)
      munmap(start + kChunk, static_cast<std::size_t>(raw + 2 * kChunk - (start + kChunk)));
    madvise(start, kChunk, MADV_HUGEPAGE);
    next = start;
    end = start + kChunk;
  }
  char* run = next;
  next += kRun;
  return run;
}
#else
// On a cache line: a block whose size is a multiple of 64 bytes then starts on one.
char* take_run() { return static_cast<char*>(::operator new(kRun, std::align_val_t{64})); }
#endif

// Never torn down: components of engines that outlive static destruction (or are never
// destroyed) may still be freed late, and the runs are the process's until it ends.
// One set of classes for the blocks made with their owners, one for those kept apart.
template <bool kApart>
SizeClass* classes() {
  static SizeClass* c = new SizeClass[kClasses]{};
  return c;
}

template <bool kApart>
SizeClass& class_of(std::size_t size) {
  return classes<kApart>()[(size + kGrain - 1) / kGrain - 1];
}

template <bool kApart>
void* alloc_in(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  SizeClass& c = class_of<kApart>(size);
  ++c.live;
  if (FreeBlock* b = c.free) {
    c.free = b->next;
    return b;
  }
  const std::size_t bytes = (size + kGrain - 1) / kGrain * kGrain;
  if (static_cast<std::size_t>(c.end - c.next) < bytes) {
    if (c.next) ++c.run;
    if (c.run == c.runs.size()) c.runs.push_back(take_run());
    c.next = c.runs[c.run];
    c.end = c.next + kRun;
  }
  void* p = c.next;
  c.next += bytes;
  return p;
}

template <bool kApart>
void free_in(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(p);
    return;
  }
  SizeClass& c = class_of<kApart>(size);
  if (--c.live == 0) {
    // Everything of this size is gone (an engine torn down): the next ones are cut from
    // the first run again, in order, rather than from a free list in the reverse order of
    // the teardown.
    c.free = nullptr;
    c.run = 0;
    c.next = c.runs.empty() ? nullptr : c.runs[0];
    c.end = c.next ? c.next + kRun : nullptr;
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  b->next = c.free;
  c.free = b;
}

}  // namespace

void* slab_alloc(std::size_t size) { return alloc_in<false>(size); }
void slab_free(void* p, std::size_t size) noexcept { free_in<false>(p, size); }
void* slab_alloc_apart(std::size_t size) { return alloc_in<true>(size); }
void slab_free_apart(void* p, std::size_t size) noexcept { free_in<true>(p, size); }

#endif

}  // namespace eng::detail
