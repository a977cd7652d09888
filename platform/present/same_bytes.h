// Whether two byte spans are equal, asked by the presentation step of every drawn row. The
// system's memcmp is used where it is fast; the browser build's C library compares four bytes
// a step with a branch each, so there the rows go through same_bytes_in_blocks: 64 bytes a
// step in 16-byte vectors, one branch a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fp {

inline bool same_bytes_in_blocks(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  using Vector = std::uint64_t __attribute__((vector_size(16)));
  const auto at = [](const std::uint8_t* p) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const auto any = [](Vector v) { return (v[0] | v[1]) != 0; };
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const Vector d = (at(a + i) ^ at(b + i)) | (at(a + i + 16) ^ at(b + i + 16)) |
                     (at(a + i + 32) ^ at(b + i + 32)) | (at(a + i + 48) ^ at(b + i + 48));
    if (any(d)) return false;
  }
  for (; i + 16 <= count; i += 16) {
    if (any(at(a + i) ^ at(b + i))) return false;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
#ifdef __EMSCRIPTEN__
  return same_bytes_in_blocks(a, b, count);
#else
  return std::memcmp(a, b, count) == 0;
#endif
}

}  // namespace fp
