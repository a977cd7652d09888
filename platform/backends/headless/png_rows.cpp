/*
 * Converts a 32-bit frame to unpadded 24-bit rows enlarged by a whole factor: each source row is
 * widened and split into bytes once, then copied to fill the height of its block.
 */
#include <cstring>

#include "platform/backends/headless/png_writer.h"
#include "platform/present/picture_layout.h"
#include "platform/present/scaled_rows.h"

namespace fp {

std::vector<std::uint8_t> scaled_rgb_rows(const std::uint32_t* xrgb, std::int32_t width,
                                          std::int32_t height, std::int32_t scale, bool bgr) {
  // Empty is the failure answer; past this check every size is at least 1, so a good result is
  // never empty.
  if (xrgb == nullptr || width <= 0 || height <= 0 || scale < 1 || scale > kMaxPictureScale)
    return {};
  const auto out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  const std::size_t row_bytes = out_width * 3;
  std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(height) *
                                 static_cast<std::size_t>(scale));
  std::vector<std::uint32_t> wide(out_width);
  // Red sits in bits 16 to 23 and blue in bits 0 to 7, so 0x00112233 comes out as 11 22 33, or as
  // 33 22 11 with bgr.
  const int first_shift = bgr ? 0 : 16;
  const int last_shift = bgr ? 16 : 0;
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    widen_row(xrgb + y * static_cast<std::size_t>(width), wide.data(),
              static_cast<std::size_t>(width), scale);
    // Source row y fills scale output rows from y * scale on: at scale 3, row 2 starts at output
    // row 6.
    std::uint8_t* const first = rows.data() + y * static_cast<std::size_t>(scale) * row_bytes;
    for (std::size_t x = 0; x < out_width; ++x) {
      first[3 * x] = static_cast<std::uint8_t>(wide[x] >> first_shift);
      first[3 * x + 1] = static_cast<std::uint8_t>(wide[x] >> 8);
      first[3 * x + 2] = static_cast<std::uint8_t>(wide[x] >> last_shift);
    }
    for (std::int32_t k = 1; k < scale; ++k)
      std::memcpy(first + static_cast<std::size_t>(k) * row_bytes, first, row_bytes);
  }
  return rows;
}

}  // namespace fp
