/*
 * Draws laid-out cells into a font picture and packs it as a file, and words the messages about
 * characters and refused fonts. image_bytes puts in the header row when header_first finds a
 * fitting run of codes, then the cells, and picks the file form only at the end. layout_refusal
 * and refusal_remedy test the same flags in the same order, so the remedy belongs to the refusal
 * shown with it.
 */
#include "tools/fontpick_make/image_bytes.h"

#include <array>
#include <cstdio>
#include <span>

#include "platform/text/cp1251_table.h"
#include "tools/font_image.h"
#include "tools/output_file.h"

namespace fp::make {

namespace {

// The row-0 header names the first and the last code of a run: only for 64 characters whose
// code-page-1251 codes, the program's, run on one by one.
std::optional<std::uint8_t> header_first(const std::vector<char32_t>& chars) {
  if (chars.size() != static_cast<std::size_t>(fp::kCellCount)) return std::nullopt;
  const auto first = cp1251_code(chars.front());
  if (!first) return std::nullopt;
  for (std::size_t i = 1; i < chars.size(); ++i) {
    const auto code = cp1251_code(chars[i]);
    // The sum is wider than a byte, so a run cannot wrap: from 0xF0 the 17th character would need
    // 0x100, which no code equals. A run that passes therefore has a last code, first + 63, that
    // fits the header's byte.
    if (!code || std::size_t{*code} != *first + i) return std::nullopt;
  }
  return first;
}

}  // namespace

std::optional<std::uint8_t> cp1251_code(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  // The 64 letters from U+0410 to U+044F lie in the same order in both sets, so U+0410 gives 0xC0
  // and U+044F gives 0xFF.
  if (c >= 0x0410 && c <= 0x044F) return static_cast<std::uint8_t>(c - 0x0410 + 0xC0);
  // Entry i stands for code 0x80 + i: U+0401 stands at index 0x28 and gives 0xA8. Zero entries are
  // codes without a character.
  for (std::size_t i = 0; i < std::size(fp::kCp1251High); ++i)
    if (fp::kCp1251High[i] != 0 && fp::kCp1251High[i] == c)
      return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

std::string code_name(char32_t c) {
  // Room for "U+", the eight digits a 32-bit value can need and the closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  std::string name = text;
  if (c > 0x20 && c < 0x7F) name += std::string(" '") + static_cast<char>(c) + "'";
  return name;
}

std::string layout_refusal(const CellLayout& layout) {
  const std::string cell = std::to_string(fp::kCellSize);
  if (layout.too_tall)
    return "its capitals are " + std::to_string(layout.capital_rows) + " rows tall; a cell holds " +
           cell;
  if (layout.no_size_fits) return "its glyphs fit 8 x 8 cells at no size";
  return "";
}

std::string refusal_remedy(const CellLayout& layout) {
  if (layout.too_tall)
    return "--rows auto keeps the 8 rows with the most ink, --rows N the 8 from row N down";
  if (layout.no_size_fits) return "--chars without its widest glyphs may fit";
  return "";
}

std::vector<std::uint8_t> image_bytes(const Options& o, const CellLayout& layout) {
  const bool one_bit = o.bmp_bits == 1;
  fp::FontPicture picture;
  // 1- and 4-bit pixels cannot hold the header's bytes: row 0 stays colour 0 there.
  if (const auto first = header_first(o.chars); first && (o.bmp_bits == 0 || o.bmp_bits == 8))
    fp::put_header_row(picture, *first, static_cast<std::uint8_t>(*first + fp::kCellCount - 1));
  std::array<std::uint8_t, fp::kCellSize> blank{};
  // Goes over all cells of the picture, not just those laid out: with fewer characters than cells,
  // the rest are drawn from `blank` and so get the paper colour.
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
      // The order must match the pixel values given to put_cell: 0 is paper, so paper comes first,
      // and 1 is ink.
      const std::vector<fp::Rgb8> two = {palette[o.paper], palette[o.ink]};
      return fp::bmp_file(picture, 1, two);
    }
    case 4:
      // Sixteen entries are all a 4-bit pixel can name; parse_options refuses a larger ink or
      // paper index for this form.
      return fp::bmp_file(picture, 4, std::span(palette).first(16));
    case 8:
      return fp::bmp_file(picture, 8, palette);
    default:
      return fp::block_file_fe(fp::image_payload(picture));
  }
}

}  // namespace fp::make
