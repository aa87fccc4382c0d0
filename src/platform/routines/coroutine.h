// The coroutine machinery under one name, whichever standard library builds the game.
// Most have <coroutine>; the C++ library of Debian's emscripten (used for the browser
// build) has only the Coroutines TS header, whose types live in std::experimental.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::co
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::co
#else
#error "this standard library has neither <coroutine> nor <experimental/coroutine>"
#endif
