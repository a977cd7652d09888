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

// Which 8 rows of a bitmap font the cells hold.
struct RowChoice {
  enum class Kind {
    capitals,  // the capitals whole; a font whose capitals are taller than the cell is refused
    most_ink,  // as `capitals`, but where the capitals are taller, the 8 rows with the most ink
    from_row,  // the 8 rows from `row` of the font's line down (row 0 its top row)
  };
  Kind kind = Kind::capitals;
  int row = 0;
};

struct CellLayout {
  // One cell per character asked for: row bytes, bit 0 the leftmost pixel (the runtime's order).
  std::vector<std::array<std::uint8_t, kCell>> cells;
  std::vector<char32_t> missing;      // the font has no glyph: the cell is blank
  std::vector<char32_t> cut;          // ink above or below the cell's 8 rows was dropped
  std::vector<char32_t> cut_columns;  // ink wider than the cell's 8 columns was dropped
  // A bitmap font whose capitals (among the characters asked for) are taller than the cell,
  // with RowChoice::Kind::capitals: nothing is laid out.
  bool too_tall = false;
  int capital_rows = 0;
  // An outline font with no size at which its glyphs fit.
  bool no_size_fits = false;
  int pixel_size = 0;  // the size an outline font was rendered at
};

// The glyph's box: the cell the font gives it, widened to hold its ink. Where that is wider
// than the cell but the ink fits 8 columns, the 8 columns that hold the ink nearest the box's
// middle; where the ink itself is wider, the ink's own columns.
int box_width(const InkGlyph& glyph);

// The characters whose ink places the baseline: the capitals and the descenders.
std::span<const char32_t> reference_chars();

// The row (y, counted up from the baseline) that becomes the cell's top row. A bitmap font whose
// line is at most 8 rows keeps its line whole, centred (a spare row goes below). Otherwise the
// ink decides: from the top of the tallest capital to the bottom of the deepest descender; when
// that span fits, it is centred the same way, when not, the capitals stay whole.
int top_row(std::span<const InkGlyph* const> reference, const FontGlyphs& font);

// Lays out the characters' glyphs; outline fonts at the largest size at which every glyph's
// ink fits 8 columns and the capitals and descenders fit 8 rows together. A bitmap glyph whose
// ink is wider than the cell is centred and cut at both sides; `rows` chooses a bitmap font's
// rows.
CellLayout lay_out(FontGlyphs& font, std::span<const char32_t> chars, RowChoice rows = {});

}  // namespace fp::make
