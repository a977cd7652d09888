// fill_bytes against memset: every length up to well past its library-call threshold, at every
// alignment, with the bytes on both sides left alone.
#include "platform/draw/fill_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace fp {
namespace {

TEST(FillBytes, WritesWhatMemsetWritesAndNothingBeside) {
  for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xA5}, std::uint8_t{0xFF}}) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (std::size_t count = 0; count <= 140; ++count) {
        std::array<std::uint8_t, 192> got;
        for (std::size_t i = 0; i < got.size(); ++i)
          got[i] = static_cast<std::uint8_t>(i * 37 + 11);
        std::array<std::uint8_t, 192> want = got;
        fill_bytes(got.data() + 8 + offset, count, value);
        std::memset(want.data() + 8 + offset, value, count);
        ASSERT_EQ(got, want) << "count " << count << " offset " << offset << " value "
                             << int{value};
      }
    }
  }
}

}  // namespace
}  // namespace fp
