// The block-file format over bytes already in memory (shared by load_block, tests, fuzzers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fp {

inline constexpr std::uint8_t kBlockMagicLong = 0xFE;   // 32-bit length at offset 1
inline constexpr std::uint8_t kBlockMagicShort = 0xFD;  // 16-bit length at offset 5

// file: the whole file (or its first bytes, at least header + destination size). Copies
// min(length, bytes present, destination size) payload bytes to the destination's start.
// Result 0, or 3 for an unknown first byte, an empty file, a short header or length 0
// (the destination is then untouched).
std::int32_t read_block(std::span<const std::uint8_t> file, std::span<std::uint8_t> destination);

}  // namespace fp
