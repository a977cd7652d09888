// The 16-byte steps against a byte at a time: every length past two steps and a tail, at every
// alignment, with bits that some bytes hold already; the bytes either side stay as they were.
#include "platform/draw/or_bytes.h"

#include <gtest/gtest.h>

#include <array>

namespace fp {
namespace {

TEST(OrBytes, SetsTheBitsInEveryByteOfTheSpanAndNowhereElse) {
  std::array<std::uint8_t, 200> start;
  for (std::size_t i = 0; i < start.size(); ++i) {
    start[i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  for (const std::uint8_t bits : {std::uint8_t{0x02}, std::uint8_t{0x81}, std::uint8_t{0xFF}}) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (std::size_t count = 0; count <= 150; ++count) {
        std::array<std::uint8_t, 200> got = start;
        std::array<std::uint8_t, 200> want = start;
        for (std::size_t i = 0; i < count; ++i) want[8 + offset + i] |= bits;
        or_bytes(got.data() + 8 + offset, count, bits);
        ASSERT_EQ(got, want) << "bits " << int{bits} << " count " << count << " offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace fp
