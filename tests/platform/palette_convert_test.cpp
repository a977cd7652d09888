/*
 * Compares the ways of turning palette indices into 32-bit pixels with palette_convert::plain,
 * whose output is taken as correct. available_paths lists the converters this processor can run,
 * and make_row builds rows of five kinds. The first test runs each converter over each row at
 * shifted starts, with guard pixels on both sides of the output; the second swaps the table
 * between calls. The generator's seed is fixed, so a failing kind and length come up again on the
 * next run.
 */
#include "platform/present/palette_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/present/presenter.h"

namespace fp {
namespace {

using palette_convert::Lut;
using Convert = std::function<void(const std::uint8_t*, std::uint32_t*, std::size_t, const Lut&)>;

struct Path {
  std::string name;
  Convert convert;
};

std::vector<Path> available_paths() {
  std::vector<Path> paths = {{"convert_row", convert_row}, {"table", palette_convert::table}};
  // A shuffle path is listed only after its own processor check, since running instructions the
  // processor lacks would end the whole test program.
  if (palette_convert::has_ssse3()) paths.push_back({"ssse3", palette_convert::shuffle16_ssse3});
  if (palette_convert::has_avx2()) paths.push_back({"avx2", palette_convert::shuffle16_avx2});
  return paths;
}

// Rows of the kinds the fast paths tell apart: all below 16, all above, mixtures at every
// granularity, and the values next to the 16 boundary.
std::vector<std::uint8_t> make_row(int kind, std::size_t length, std::mt19937& rng) {
  std::vector<std::uint8_t> row(length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t r = rng();
    switch (kind) {
      case 0:
        row[i] = static_cast<std::uint8_t>(r);
        break;  // random
      case 1:
        row[i] = static_cast<std::uint8_t>(r & 0x0F);
        break;  // UI colours
      case 2:
        // A low row with a rare high index: about one pixel in 97 gets 16 + r % 240, which covers
        // 16 to 255.
        row[i] = static_cast<std::uint8_t>(r % 97 == 0 ? 16 + r % 240 : r & 0x0F);
        break;
      case 3:
        // Blocks of eight in turn: pixels 0 to 7 lie in 200 to 255, pixels 8 to 15 are 0.
        row[i] = static_cast<std::uint8_t>((i / 8) % 2 ? 0 : 200 + r % 56);
        break;
      default: {
        static constexpr std::uint8_t kEdges[] = {0, 15, 16, 0x0F, 0xF0, 0xFF, 0x10, 0x1F};
        row[i] = kEdges[r % 8];
      }
    }
  }
  return row;
}

TEST(PaletteConvert, EveryPathEqualsThePlainLoopForEveryLengthAndAlignment) {
  std::mt19937 rng(12345);
  Lut lut;
  for (auto& entry : lut) entry = rng();  // every byte of an entry matters, the top one too
  constexpr std::uint32_t kGuard = 0xDEADBEEF;
  const auto paths = available_paths();
  for (int kind = 0; kind < 5; ++kind) {
    for (std::size_t length = 0; length <= 700; ++length) {
      const std::size_t src_offset = rng() % 32;
      const std::size_t dst_offset = rng() % 8;
      const auto row = make_row(kind, length, rng);
      // The source ends exactly at the row's last index, with no spare bytes for a converter to
      // read.
      std::vector<std::uint8_t> src(src_offset + length);
      std::copy(row.begin(), row.end(), src.begin() + static_cast<std::ptrdiff_t>(src_offset));
      std::vector<std::uint32_t> want(length);
      palette_convert::plain(row.data(), want.data(), length, lut);
      for (const Path& path : paths) {
        std::vector<std::uint32_t> dst(dst_offset + length + 8, kGuard);
        path.convert(src.data() + src_offset, dst.data() + dst_offset, length, lut);
        for (std::size_t i = 0; i < dst_offset; ++i) ASSERT_EQ(dst[i], kGuard) << path.name;
        for (std::size_t i = 0; i < length; ++i) {
          ASSERT_EQ(dst[dst_offset + i], want[i])
              << path.name << " kind " << kind << " length " << length << " pixel " << i;
        }
        for (std::size_t i = dst_offset + length; i < dst.size(); ++i) {
          ASSERT_EQ(dst[i], kGuard) << path.name << " wrote past the row, length " << length;
        }
      }
    }
  }
}

TEST(PaletteConvert, ATableChangeBetweenRowsIsSeenByTheFastPaths) {
  // The shuffle paths derive their planes from the table on every call: nothing may linger.
  const std::vector<std::uint8_t> row = {0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                         15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,  4,  3,  2,  1,  0};
  for (const Path& path : available_paths()) {
    for (std::uint32_t base : {0x00102030u, 0xFFAA5500u}) {
      Lut lut;
      // The row uses entries 0 to 15 only. Between the two bases all four bytes of those entries
      // differ, so planes kept from the first table would give wrong pixels with the second.
      for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = base + static_cast<std::uint32_t>(i);
      std::vector<std::uint32_t> dst(row.size());
      path.convert(row.data(), dst.data(), row.size(), lut);
      for (std::size_t i = 0; i < row.size(); ++i) ASSERT_EQ(dst[i], base + row[i]) << path.name;
    }
  }
}

}  // namespace
}  // namespace fp
