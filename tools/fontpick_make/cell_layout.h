// Fitting a font's glyphs into the 8 x 8 cells of a font image: where the baseline goes, the
// size an outline font is rendered at, centring, and what does not fit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/fontpick_make/font_glyphs.h"

namespace fp::make {

inline constexpr int kCell = 8;
// Outline fonts are tried from this size in pixels per em down to the smallest.
inline constexpr int kLargestPixelSize = 64;
inline constexpr int kSmallestPixelSize = 4;

struct CellLayout {
  // One cell per character asked for: row bytes, bit 0 the leftmost pixel (the runtime's order).
  std::vector<std::array<std::uint8_t, kCell>> cells;
  std::vector<char32_t> missing;  // the font has no glyph: the cell is blank
  std::vector<char32_t> cut;      // ink above or below the cell's 8 rows was dropped
  // A bitmap glyph wider than the cell: nothing is laid out.
  bool too_wide = false;
  char32_t wide_char = 0;
  int wide_width = 0;
  // A bitmap font whose capitals are taller than the cell: nothing is laid out.
  bool too_tall = false;
  int capital_rows = 0;
  // An outline font with no size at which its glyphs fit.
  bool no_size_fits = false;
  int pixel_size = 0;  // the size an outline font was rendered at
};

// The glyph's box: the cell the font gives it, widened to hold its ink.
int box_width(const InkGlyph& glyph);

// The characters whose ink places the baseline: the capitals and the descenders.
std::span<const char32_t> reference_chars();

// The row (y, counted up from the baseline) that becomes the cell's top row. A bitmap font whose
// line is at most 8 rows keeps its line whole, centred (a spare row goes below). Otherwise the
// ink decides: from the top of the tallest capital to the bottom of the deepest descender; when
// that span fits, it is centred the same way, when not, the capitals stay whole.
int top_row(std::span<const InkGlyph* const> reference, const FontGlyphs& font);

// Lays out the characters' glyphs; outline fonts at the largest size at which every glyph fits
// 8 columns and the capitals and descenders fit 8 rows together.
CellLayout lay_out(FontGlyphs& font, std::span<const char32_t> chars);

}  // namespace fp::make
