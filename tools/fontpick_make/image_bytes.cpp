/*
 * Turns a finished layout into the bytes of the output file, and puts a code point or a refused
 * layout into words for messages. image_bytes() paints the header row when the format and the
 * characters allow it, then every cell, and last encodes the picture as a BMP or a block file. It
 * never looks at the refusal flags, so layout_refusal() has to be asked first.
 */
#include "tools/fontpick_make/image_bytes.h"

#include <array>
#include <cstdio>
#include <span>

#include "tools/font_image.h"
#include "tools/output_file.h"

namespace fp::make {

namespace {

// The row-0 header holds codes as bytes: only for the run of 64 consecutive codes up to 0xFF.
bool header_fits(const std::vector<char32_t>& chars) {
  // The size test comes first because back() needs a non-empty vector. A run from U+00C0 ends at
  // U+00FF and fits; one from U+00C1 ends at U+0100 and does not.
  if (chars.size() != static_cast<std::size_t>(fp::kCellCount) || chars.back() > 0xFF) return false;
  for (std::size_t i = 1; i < chars.size(); ++i)
    if (chars[i] != chars[0] + i) return false;
  return true;
}

}  // namespace

std::string code_name(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  std::string name = text;
  // The space is left out with the control codes, as quotes around it would show nothing.
  if (c > 0x20 && c < 0x7F) name += std::string(" '") + static_cast<char>(c) + "'";
  return name;
}

std::string layout_refusal(const CellLayout& layout) {
  const std::string cell = std::to_string(fp::kCellSize);
  if (layout.too_wide)
    return "the glyph of " + code_name(layout.wide_char) + " is " +
           std::to_string(layout.wide_width) + " pixels wide; a cell holds " + cell;
  if (layout.too_tall)
    return "its capitals are " + std::to_string(layout.capital_rows) + " rows tall; a cell holds " +
           cell;
  if (layout.no_size_fits) return "its glyphs fit 8 x 8 cells at no size";
  return "";
}

std::vector<std::uint8_t> image_bytes(const Options& o, const CellLayout& layout) {
  const bool one_bit = o.bmp_bits == 1;
  fp::FontPicture picture;
  // 1- and 4-bit pixels cannot hold the header's bytes: row 0 stays colour 0 there.
  if ((o.bmp_bits == 0 || o.bmp_bits == 8) && header_fits(o.chars))
    fp::put_header_row(picture, static_cast<std::uint8_t>(o.chars.front()),
                       static_cast<std::uint8_t>(o.chars.back()));
  std::array<std::uint8_t, fp::kCellSize> blank{};
  for (int cell = 0; cell < fp::kCellCount; ++cell) {
    const auto& rows = static_cast<std::size_t>(cell) < layout.cells.size()
                           ? layout.cells[static_cast<std::size_t>(cell)]
                           : blank;
    // A 1-bit picture holds 0 and 1; its two table entries carry the colours instead.
    fp::put_cell(picture, cell, rows, one_bit ? 1 : o.ink, one_bit ? 0 : o.paper);
  }
  const std::vector<fp::Rgb8> palette = fp::default_palette_rgb();
  switch (o.bmp_bits) {
    case 1: {
      // Entry 0 is the paper and entry 1 the ink, matching the 0 and 1 painted above; swapping
      // them would invert the picture.
      const std::vector<fp::Rgb8> two = {palette[o.paper], palette[o.ink]};
      return fp::bmp_file(picture, 1, two);
    }
    case 4:
      return fp::bmp_file(picture, 4, std::span(palette).first(16));
    case 8:
      return fp::bmp_file(picture, 8, palette);
    default:
      return fp::block_file_fe(fp::image_payload(picture));
  }
}

}  // namespace fp::make
