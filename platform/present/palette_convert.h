// The ways convert_row (platform/present/presenter.h) can convert a row, each exact for every input.
// convert_row picks the fastest the processor has; tests and benchmarks call each directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fp::palette_convert {

using Lut = std::array<std::uint32_t, 256>;

// One table look-up per pixel: the reference every other path must equal.
void plain(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut);
// Table look-ups, 8 indices per load and 4 pixels per store (SSE2, every x86-64).
void table(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut);

// Runs of indices below 16 through byte shuffles over lut[0..15], the rest as table().
// Call only when the processor has the instruction set (has_ssse3(), has_avx2()).
void shuffle16_ssse3(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                     const Lut& lut);
void shuffle16_avx2(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut);

bool has_ssse3();
bool has_avx2();

}  // namespace fp::palette_convert
