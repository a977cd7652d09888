// Sets bits in every byte of a span: unlock_screen's mark on each of the screen's rows, twice
// a frame on the main screen (480 rows each time). 16 bytes a step; a byte at a time, as the
// compiler leaves such a loop at the flags programs ship with, it was a quarter of the idle
// frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fp {

inline void or_bytes(std::uint8_t* to, std::size_t count, std::uint8_t bits) {
  using Vector = std::uint8_t __attribute__((vector_size(16)));
  Vector pattern;
  std::memset(&pattern, bits, sizeof pattern);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Vector v;
    std::memcpy(&v, to + i, sizeof v);
    v |= pattern;
    std::memcpy(to + i, &v, sizeof v);
  }
  for (; i < count; ++i) to[i] |= bits;
}

}  // namespace fp
