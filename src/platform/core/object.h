// Identity of everything that can die (scene objects and components) and the weak
// references (`Ref<T>`) through which every other piece of code reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

class Object;

namespace detail {
// Shared between an object and every reference to it. The object clears `obj` the
// moment it is destroyed, so references test empty at once even though the memory
// itself is freed at the end of the frame.
struct LifeBlock {
  Object* obj = nullptr;
  uint32_t refs = 0;
  // From the engine's block store (platform/memory/slab.h): every reference read goes
  // through one, and those made together then share cache lines.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};
}  // namespace detail

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // False from the moment of destruction on.
  bool alive() const { return !dead_; }

  detail::LifeBlock* life_block();

 protected:
  // Called by the engine when the object is destroyed; references go empty.
  void mark_dead();

 private:
  friend class Engine;
  detail::LifeBlock* life_ = nullptr;
  bool dead_ = false;
};

// Untyped weak reference; Ref<T> adds the type.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Object* o) { reset(o); }
  RefBase(const RefBase& o) : block_(o.block_) { retain(); }
  RefBase(RefBase&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  RefBase& operator=(const RefBase& o) {
    if (this != &o) {
      release();
      block_ = o.block_;
      retain();
    }
    return *this;
  }
  RefBase& operator=(RefBase&& o) noexcept {
    if (this != &o) {
      release();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }
  ~RefBase() { release(); }

  Object* object() const { return block_ ? block_->obj : nullptr; }
  void reset(Object* o = nullptr) {
    release();
    block_ = o ? o->life_block() : nullptr;
    retain();
  }
  explicit operator bool() const { return object() != nullptr; }

 private:
  void retain() {
    if (block_) ++block_->refs;
  }
  void release() {
    if (block_ && --block_->refs == 0) delete block_;
    block_ = nullptr;
  }
  detail::LifeBlock* block_ = nullptr;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : RefBase(static_cast<Object*>(p)) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : RefBase(static_cast<Object*>(o.get())) {}

  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

}  // namespace eng
