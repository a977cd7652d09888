/*
 * Checks two ways of enlarging a row by a whole factor from 1 to 8: palette indices converted
 * through a lookup table into square blocks, and finished pixels repeated sideways. Both compare
 * the whole output buffer, so a write past the end shows up.
 */
#include "platform/present/scaled_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace fp {
namespace {

constexpr std::uint32_t kGuard = 0xDEADBEEF;

// Every factor and a few row lengths (the conversion's vector widths and their remainders),
// written into a buffer with a guard column after each row and a guard row after the block.
TEST(ConvertScaledRow, EachIndexBecomesAScaleByScaleBlockAndNothingElseIsWritten) {
  std::array<std::uint32_t, 256> lut{};
  // Entries differ from one another and stay far below kGuard, so neither a wrong index nor a
  // stray write can pass unnoticed.
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = 0x00010203u * static_cast<std::uint32_t>(i);
  for (std::int32_t scale = 1; scale <= 8; ++scale) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{33}, std::size_t{640}}) {
      std::vector<std::uint8_t> src(count);
      for (std::size_t i = 0; i < count; ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11);
      const std::size_t pitch = count * static_cast<std::size_t>(scale) + 1;
      std::vector<std::uint32_t> dst(pitch * static_cast<std::size_t>(scale + 1), kGuard);
      convert_scaled_row(src.data(), dst.data(), count, lut, scale, pitch);
      for (std::size_t y = 0; y < static_cast<std::size_t>(scale + 1); ++y) {
        for (std::size_t x = 0; x < pitch; ++x) {
          // With count 7 and scale 3 the pitch is 22: columns 0 to 20 map to src[0] to src[6], and
          // column 21 is guard. A count of 0 leaves only guard cells, so the empty src is never
          // indexed.
          const bool inside = y < static_cast<std::size_t>(scale) && x + 1 < pitch;
          const std::uint32_t want =
              inside ? lut[src[x / static_cast<std::size_t>(scale)]] : kGuard;
          ASSERT_EQ(dst[y * pitch + x], want)
              << "scale " << scale << " count " << count << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(WidenRow, RepeatsEachPixelScaleTimes) {
  const std::vector<std::uint32_t> src = {1, 2, 3};
  for (std::int32_t scale = 1; scale <= 8; ++scale) {
    std::vector<std::uint32_t> dst(src.size() * static_cast<std::size_t>(scale) + 1, kGuard);
    widen_row(src.data(), dst.data(), src.size(), scale);
    for (std::size_t x = 0; x + 1 < dst.size(); ++x)
      EXPECT_EQ(dst[x], src[x / static_cast<std::size_t>(scale)]) << scale;
    EXPECT_EQ(dst.back(), kGuard) << scale;
  }
}

}  // namespace
}  // namespace fp
