// The block comparison against memcmp: every length past two blocks and a tail, at every
// alignment, with one byte changed at each place in the span (a block's first and last bytes,
// the tail's) and just outside it, where a change must not count.
#include "platform/present/same_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace fp {
namespace {

TEST(SameBytes, TheBlocksAgreeWithMemcmpWhereverTheOneChangedByteIs) {
  std::array<std::uint8_t, 224> a;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t count = 0; count <= 150; ++count) {
      const std::uint8_t* first = a.data() + 8 + offset;
      std::array<std::uint8_t, 224> b = a;
      std::uint8_t* second = b.data() + 8 + offset;
      ASSERT_TRUE(same_bytes_in_blocks(first, second, count)) << count << " " << offset;
      // -1 and count lie outside the span.
      for (std::ptrdiff_t at = -1; at <= static_cast<std::ptrdiff_t>(count); ++at) {
        second[at] ^= 0x80;
        const bool want = std::memcmp(first, second, count) == 0;
        ASSERT_EQ(same_bytes_in_blocks(first, second, count), want)
            << "count " << count << " offset " << offset << " changed at " << at;
        ASSERT_EQ(same_bytes(first, second, count), want);
        second[at] ^= 0x80;
      }
    }
  }
}

}  // namespace
}  // namespace fp
