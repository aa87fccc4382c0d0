#pragma once

#include <cstring>

namespace eng {

// std::bit_cast, which the C++ library of the browser build lacks: the same bits read as
// another type of the same size (a float compared bit for bit, a float written as an int).
template <class To, class From>
To same_bits(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace eng
