// Palette conversion of presented rows. The program's frames use few colours, nearly all of
// them below 16 (the interface's own), so the common case is a run of small indices: four byte
// shuffles over the bytes of lut[0..15] convert 16 or 32 pixels without touching the table,
// faster than copying the output would be. Anything else goes through the table with 4-pixel
// stores, which beats the one-store-per-pixel loop by about a third on every frame.
// Wider instruction sets are used only after asking the processor, so the build runs on any
// x86-64.
#include "platform/present/palette_convert.h"

#include <cstring>

#include "platform/present/presenter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FONTPICK_X86 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace fp {

namespace palette_convert {

void plain(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = lut[src[i]];
}

#ifdef FONTPICK_X86

namespace {

// Four pixels of the indices packed in v (lowest byte first).
inline __m128i four(const std::uint32_t* t, std::uint32_t v) {
  const __m128i a = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t[v & 0xFF])),
                                       _mm_cvtsi32_si128(static_cast<int>(t[(v >> 8) & 0xFF])));
  const __m128i b = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t[(v >> 16) & 0xFF])),
                                       _mm_cvtsi32_si128(static_cast<int>(t[v >> 24])));
  return _mm_unpacklo_epi64(a, b);
}

inline void eight(const std::uint8_t* src, std::uint32_t* dst, const std::uint32_t* t) {
  std::uint64_t v;
  std::memcpy(&v, src, sizeof v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), four(t, static_cast<std::uint32_t>(v)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4),
                   four(t, static_cast<std::uint32_t>(v >> 32)));
}

// planes[k] holds byte k of lut[0], ..., lut[15].
__attribute__((target("ssse3"))) void byte_planes(const Lut& lut, __m128i planes[4]) {
  const __m128i by_byte = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const auto* l = reinterpret_cast<const __m128i*>(lut.data());
  const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(l + 0), by_byte);
  const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(l + 1), by_byte);
  const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(l + 2), by_byte);
  const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(l + 3), by_byte);
  const __m128i ab_lo = _mm_unpacklo_epi32(a, b);
  const __m128i ab_hi = _mm_unpackhi_epi32(a, b);
  const __m128i cd_lo = _mm_unpacklo_epi32(c, d);
  const __m128i cd_hi = _mm_unpackhi_epi32(c, d);
  planes[0] = _mm_unpacklo_epi64(ab_lo, cd_lo);
  planes[1] = _mm_unpackhi_epi64(ab_lo, cd_lo);
  planes[2] = _mm_unpacklo_epi64(ab_hi, cd_hi);
  planes[3] = _mm_unpackhi_epi64(ab_hi, cd_hi);
}

}  // namespace

void table(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut) {
  const std::uint32_t* t = lut.data();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) eight(src + i, dst + i, t);
  for (; i < count; ++i) dst[i] = t[src[i]];
}

__attribute__((target("ssse3"))) void shuffle16_ssse3(const std::uint8_t* src, std::uint32_t* dst,
                                                      std::size_t count, const Lut& lut) {
  __m128i p[4];
  byte_planes(lut, p);
  const __m128i high = _mm_set1_epi8(static_cast<char>(0xF0));
  const std::uint32_t* t = lut.data();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF) {
      eight(src + i, dst + i, t);
      eight(src + i + 8, dst + i + 8, t);
      continue;
    }
    const __m128i c0 = _mm_shuffle_epi8(p[0], v);
    const __m128i c1 = _mm_shuffle_epi8(p[1], v);
    const __m128i c2 = _mm_shuffle_epi8(p[2], v);
    const __m128i c3 = _mm_shuffle_epi8(p[3], v);
    const __m128i lo01 = _mm_unpacklo_epi8(c0, c1);
    const __m128i hi01 = _mm_unpackhi_epi8(c0, c1);
    const __m128i lo23 = _mm_unpacklo_epi8(c2, c3);
    const __m128i hi23 = _mm_unpackhi_epi8(c2, c3);
    auto* o = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(lo01, lo23));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo01, lo23));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi01, hi23));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi01, hi23));
  }
  table(src + i, dst + i, count - i, lut);
}

__attribute__((target("avx2"))) void shuffle16_avx2(const std::uint8_t* src, std::uint32_t* dst,
                                                    std::size_t count, const Lut& lut) {
  __m128i p[4];
  byte_planes(lut, p);
  const __m256i q0 = _mm256_broadcastsi128_si256(p[0]);
  const __m256i q1 = _mm256_broadcastsi128_si256(p[1]);
  const __m256i q2 = _mm256_broadcastsi128_si256(p[2]);
  const __m256i q3 = _mm256_broadcastsi128_si256(p[3]);
  const __m256i high = _mm256_set1_epi8(static_cast<char>(0xF0));
  const std::uint32_t* t = lut.data();
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (!_mm256_testz_si256(v, high)) {
      for (std::size_t k = 0; k < 32; k += 8) eight(src + i + k, dst + i + k, t);
      continue;
    }
    const __m256i c0 = _mm256_shuffle_epi8(q0, v);
    const __m256i c1 = _mm256_shuffle_epi8(q1, v);
    const __m256i c2 = _mm256_shuffle_epi8(q2, v);
    const __m256i c3 = _mm256_shuffle_epi8(q3, v);
    const __m256i lo01 = _mm256_unpacklo_epi8(c0, c1);
    const __m256i hi01 = _mm256_unpackhi_epi8(c0, c1);
    const __m256i lo23 = _mm256_unpacklo_epi8(c2, c3);
    const __m256i hi23 = _mm256_unpackhi_epi8(c2, c3);
    // The unpacks work within each 128-bit lane: pixels 0-3 | 16-19, 4-7 | 20-23, ...
    const __m256i a = _mm256_unpacklo_epi16(lo01, lo23);
    const __m256i b = _mm256_unpackhi_epi16(lo01, lo23);
    const __m256i c = _mm256_unpacklo_epi16(hi01, hi23);
    const __m256i d = _mm256_unpackhi_epi16(hi01, hi23);
    auto* o = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(c, d, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(a, b, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(c, d, 0x31));
  }
  // The tail stays in this function: jumping to code built without AVX while the upper halves
  // of the registers are in use made every row three times slower.
  for (; i + 8 <= count; i += 8) eight(src + i, dst + i, t);
  for (; i < count; ++i) dst[i] = t[src[i]];
}

bool has_ssse3() {
  return __builtin_cpu_supports("ssse3");
}
bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3");
}

#elif defined(__wasm_simd128__)  // the browser build: the same shuffles in WebAssembly SIMD

void table(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut) {
  plain(src, dst, count, lut);
}

// Runs of 16 indices below 16 through four byte swizzles, as shuffle16_ssse3 does.
void shuffle16_ssse3(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                     const Lut& lut) {
  std::uint8_t plane_bytes[4][16];
  for (std::size_t i = 0; i < 16; ++i) {
    std::uint8_t entry[4];
    std::memcpy(entry, &lut[i], sizeof entry);
    for (std::size_t k = 0; k < 4; ++k) plane_bytes[k][i] = entry[k];
  }
  const v128_t p0 = wasm_v128_load(plane_bytes[0]);
  const v128_t p1 = wasm_v128_load(plane_bytes[1]);
  const v128_t p2 = wasm_v128_load(plane_bytes[2]);
  const v128_t p3 = wasm_v128_load(plane_bytes[3]);
  const v128_t sixteen = wasm_u8x16_splat(16);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const v128_t v = wasm_v128_load(src + i);
    if (!wasm_i8x16_all_true(wasm_u8x16_lt(v, sixteen))) {
      plain(src + i, dst + i, 16, lut);
      continue;
    }
    const v128_t c0 = wasm_i8x16_swizzle(p0, v);
    const v128_t c1 = wasm_i8x16_swizzle(p1, v);
    const v128_t c2 = wasm_i8x16_swizzle(p2, v);
    const v128_t c3 = wasm_i8x16_swizzle(p3, v);
    const v128_t lo01 =
        wasm_i8x16_shuffle(c0, c1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t hi01 =
        wasm_i8x16_shuffle(c0, c1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t lo23 =
        wasm_i8x16_shuffle(c2, c3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t hi23 =
        wasm_i8x16_shuffle(c2, c3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    std::uint32_t* o = dst + i;
    wasm_v128_store(o, wasm_i16x8_shuffle(lo01, lo23, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(o + 4, wasm_i16x8_shuffle(lo01, lo23, 4, 12, 5, 13, 6, 14, 7, 15));
    wasm_v128_store(o + 8, wasm_i16x8_shuffle(hi01, hi23, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(o + 12, wasm_i16x8_shuffle(hi01, hi23, 4, 12, 5, 13, 6, 14, 7, 15));
  }
  plain(src + i, dst + i, count - i, lut);
}
void shuffle16_avx2(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                    const Lut& lut) {
  shuffle16_ssse3(src, dst, count, lut);
}
bool has_ssse3() {
  return true;  // WebAssembly SIMD was asked for at build time: every browser running it has it
}
bool has_avx2() {
  return false;
}

#else  // no x86: the plain loop serves every path

void table(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Lut& lut) {
  plain(src, dst, count, lut);
}
void shuffle16_ssse3(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                     const Lut& lut) {
  plain(src, dst, count, lut);
}
void shuffle16_avx2(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                    const Lut& lut) {
  plain(src, dst, count, lut);
}
bool has_ssse3() {
  return false;
}
bool has_avx2() {
  return false;
}

#endif

}  // namespace palette_convert

void convert_row(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                 const std::array<std::uint32_t, 256>& lut) {
  // Each query is a load and a bit test of what the C runtime found at start-up.
  if (palette_convert::has_avx2()) {
    palette_convert::shuffle16_avx2(src, dst, count, lut);
  } else if (palette_convert::has_ssse3()) {
    palette_convert::shuffle16_ssse3(src, dst, count, lut);
  } else {
    palette_convert::table(src, dst, count, lut);
  }
}

}  // namespace fp
