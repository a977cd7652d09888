/*
 * Turns a row of palette indices into 32-bit pixels, one table look-up each.
 */
#include "platform/presenter.h"

namespace fp {

void convert_row(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                 const std::array<std::uint32_t, 256>& lut) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = lut[src[i]];
}

}  // namespace fp
