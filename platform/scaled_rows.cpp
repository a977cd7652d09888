#include "platform/scaled_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/presenter.h"

namespace fp {
namespace {

// A fixed factor lets the compiler turn the inner repeat into one or two wide stores.
template <std::int32_t N>
void convert_widened(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                     const std::array<std::uint32_t, 256>& lut) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t colour = lut[src[i]];
    for (std::int32_t k = 0; k < N; ++k) dst[i * N + k] = colour;
  }
}

void convert_widened_any(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                         const std::array<std::uint32_t, 256>& lut, std::int32_t scale) {
  const auto n = static_cast<std::size_t>(scale);
  for (std::size_t i = 0; i < count; ++i) std::fill_n(dst + i * n, n, lut[src[i]]);
}

}  // namespace

void convert_scaled_row(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                        const std::array<std::uint32_t, 256>& lut, std::int32_t scale,
                        std::size_t pitch) {
  switch (scale) {
    case 1:
      convert_row(src, dst, count, lut);
      return;  // one row, nothing to copy
    case 2:
      convert_widened<2>(src, dst, count, lut);
      break;
    case 3:
      convert_widened<3>(src, dst, count, lut);
      break;
    case 4:
      convert_widened<4>(src, dst, count, lut);
      break;
    default:
      if (scale < 1) return;
      convert_widened_any(src, dst, count, lut, scale);
      break;
  }
  // The block's other rows are the same pixels: a copy each, no second conversion.
  const std::size_t bytes = count * static_cast<std::size_t>(scale) * sizeof(std::uint32_t);
  for (std::int32_t k = 1; k < scale; ++k)
    std::memcpy(dst + static_cast<std::size_t>(k) * pitch, dst, bytes);
}

void widen_row(const std::uint32_t* src, std::uint32_t* dst, std::size_t count,
               std::int32_t scale) {
  if (scale < 1) return;
  const auto n = static_cast<std::size_t>(scale);
  for (std::size_t i = 0; i < count; ++i) std::fill_n(dst + i * n, n, src[i]);
}

}  // namespace fp
