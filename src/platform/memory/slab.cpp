#include "platform/memory/slab.h"

#include <new>

namespace eng::detail {

#if defined(__SANITIZE_ADDRESS__)

void* slab_alloc(std::size_t size) { return ::operator new(size); }
void slab_free(void* p, std::size_t) noexcept { ::operator delete(p); }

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
};

// Never torn down: components of engines that outlive static destruction (or are never
// destroyed) may still be freed late, and the runs are the process's until it ends.
SizeClass* classes() {
  static SizeClass* c = new SizeClass[kClasses]{};
  return c;
}

}  // namespace

void* slab_alloc(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  const std::size_t k = (size + kGrain - 1) / kGrain;
  SizeClass& c = classes()[k - 1];
  if (FreeBlock* b = c.free) {
    c.free = b->next;
    return b;
  }
  const std::size_t bytes = k * kGrain;
  if (static_cast<std::size_t>(c.end - c.next) < bytes) {
    c.next = static_cast<char*>(::operator new(kRun));
    c.end = c.next + kRun;
  }
  void* p = c.next;
  c.next += bytes;
  return p;
}

void slab_free(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(p);
    return;
  }
  SizeClass& c = classes()[(size + kGrain - 1) / kGrain - 1];
  auto* b = static_cast<FreeBlock*>(p);
  b->next = c.free;
  c.free = b;
}

#endif

}  // namespace eng::detail
