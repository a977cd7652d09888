// Rows for a picture shown at a whole factor: each screen pixel becomes a scale x scale block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fp {

// Converts count palette indices through lut into scale window rows of count x scale pixels,
// the first at dst and row k at dst + k * pitch: each index becomes scale equal pixels side by
// side, and that first row is then copied to the scale - 1 rows below it. Scale 1 is
// convert_row itself.
void convert_scaled_row(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                        const std::array<std::uint32_t, 256>& lut, std::int32_t scale,
                        std::size_t pitch);

// count XRGB8888 pixels with each repeated scale times side by side (count x scale pixels).
void widen_row(const std::uint32_t* src, std::uint32_t* dst, std::size_t count, std::int32_t scale);

}  // namespace fp
