// Named step-wise routines as C++20 coroutines.
//
//   Routine Starving() { for (;;) { co_await seconds(10); hunger -= 1; } }
//   start_routine("Starving", Starving());
//
// The first step runs inside start_routine. `co_await seconds(s)` waits game time (frozen
// while the time scale is 0); `co_await next_frame()` waits one frame. The engine owns
// the frame from start_routine on: it resumes it in step 4 of the frame and destroys it
// only between resumes, never inside one. Parameters must be taken by value.
#pragma once

#include <cstddef>
#include <exception>
#include <utility>

#include "platform/memory/slab.h"
#include "platform/routines/coroutine.h"

namespace eng {

enum class WaitKind : unsigned char { None, Frame, Seconds };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wait_seconds = 0;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    // The owner decides when the first step runs (at once, inside start_routine).
    co::suspend_always initial_suspend() noexcept { return {}; }
    // A finished frame is freed by its owner, never by itself.
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // Frames come from the engine's block store (platform/memory/slab.h): step 4 resumes
    // them in start order, and those started one after another then lie together.
    static void* operator new(std::size_t size) { return detail::slab_alloc(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
      detail::slab_free(p, size);
    }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Hands the frame over to the engine.
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_{};
};

struct WaitSeconds {
  double s;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().wait_seconds = s;
  }
  void await_resume() const noexcept {}
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

// Game seconds; a wait of 0 or less still lasts until the next frame.
inline WaitSeconds seconds(double s) { return {s}; }
inline WaitFrame next_frame() { return {}; }

}  // namespace eng
