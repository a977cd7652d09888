// memset for the short spans that boxes and panels fill row after row (a scroll bar's 18 to
// 20 bytes, 300 rows a frame): a few fixed-size stores the compiler inlines, where a library
// call per row costs more than the bytes it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fp {

inline void fill_bytes(std::uint8_t* to, std::size_t count, std::uint8_t value) {
  if (count > 64) {
    std::memset(to, value, count);
    return;
  }
  std::uint8_t pattern[16];
  std::memset(pattern, value, sizeof pattern);
  if (count >= 16) {
    // Two to four 16-byte stores; the last ones overlap the first where count is not a multiple.
    std::memcpy(to, pattern, 16);
    if (count > 32) {
      std::memcpy(to + 16, pattern, 16);
      std::memcpy(to + count - 32, pattern, 16);
    }
    std::memcpy(to + count - 16, pattern, 16);
  } else if (count >= 8) {
    std::memcpy(to, pattern, 8);
    std::memcpy(to + count - 8, pattern, 8);
  } else if (count >= 4) {
    std::memcpy(to, pattern, 4);
    std::memcpy(to + count - 4, pattern, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = value;
  }
}

}  // namespace fp
