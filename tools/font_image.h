// The font image the program previews, as our tools write it: a 512 x 9 picture of palette
// indices whose row 0 is the header row and whose rows 1-8 hold 64 glyphs of 8 x 8, stored as
// the payload of a block file (an Image) or as a BMP of 1, 4 or 8 bits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace fp {

inline constexpr int kFontImageWidth = 512;
inline constexpr int kFontImageHeight = 9;
inline constexpr int kCellSize = 8;
inline constexpr int kCellCount = kFontImageWidth / kCellSize;  // 64

using Rgb8 = std::array<std::uint8_t, 3>;

// Palette indices, row 0 first, kFontImageWidth per row.
struct FontPicture {
  std::vector<std::uint8_t> pixels =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kFontImageWidth) * kFontImageHeight, 0);
  std::uint8_t& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kFontImageWidth + static_cast<std::size_t>(x)];
  }
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * kFontImageWidth + static_cast<std::size_t>(x)];
  }
};

// Row 0 in the runtime's own layout: version 0, the first and the last character code, one
// width byte (8) per cell; the rest of the row 0.
void put_header_row(FontPicture& picture, std::uint8_t first_code, std::uint8_t last_code);

// Cell `cell` (0-63) of rows 1-8: rows[r] bit 0 is the leftmost pixel (the runtime's order);
// set bits become `ink`, clear ones `paper`.
void put_cell(FontPicture& picture, int cell, std::span<const std::uint8_t, kCellSize> rows,
              std::uint8_t ink, std::uint8_t paper);

// The complete 512 x 9 Image: its 32-byte header (type 7, 1 byte per pixel, pitch 512), then
// the rows. The payload of a font-image block file.
std::vector<std::uint8_t> image_payload(const FontPicture& picture);

// An uncompressed BMP of 1, 4 or 8 bits: each index masked to the bits, 2^bits table entries
// taken from `colours` (black past its end), bottom row first unless top_down.
std::vector<std::uint8_t> bmp_file(const FontPicture& picture, int bits,
                                   std::span<const Rgb8> colours, bool top_down = false);

// The runtime's default palette, all 256 entries, from the standard 6-bit VGA table widened to
// 8 bits. The tools are built before the runtime, so they keep their own copy of the table
// (tests/tools compares the two).
std::vector<Rgb8> default_palette_rgb();

}  // namespace fp
