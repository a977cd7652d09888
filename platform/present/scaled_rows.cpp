#include "platform/present/scaled_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/present/presenter.h"

namespace fp {
namespace {

// Rows are converted a chunk at a time by the fast converter into this much scratch space,
// then widened: the table look-ups stay as fast as at 1x, and widening is register shuffles.
constexpr std::size_t kChunk = 256;

// Widens n pixels (n a multiple of 4 is the fast part) into out, each N times.
template <std::int32_t N>
void widen_chunk(const std::uint32_t* row, std::uint32_t* out, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (N >= 2 && N <= 4) {
    for (; i + 4 <= n; i += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      auto* o = reinterpret_cast<__m128i*>(out + i * N);
      if constexpr (N == 2) {
        _mm_storeu_si128(o, _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(v, v));
      } else if constexpr (N == 3) {  // a b c d -> a a a b | b b c c | c d d d
        _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
      } else {
        _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_storeu_si128(o + 3, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
      }
    }
  }
#endif
  for (; i < n; ++i) std::fill_n(out + i * N, N, row[i]);
}

template <std::int32_t N>
void convert_widened(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                     const std::array<std::uint32_t, 256>& lut) {
  alignas(16) std::uint32_t row[kChunk];
  for (std::size_t done = 0; done < count; done += kChunk) {
    const std::size_t n = std::min(kChunk, count - done);
    convert_row(src + done, row, n, lut);
    widen_chunk<N>(row, dst + done * N, n);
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
