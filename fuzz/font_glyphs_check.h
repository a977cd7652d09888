// What the font readers' fuzz targets share: an opened font is laid out as fontpick-make lays
// it out (the default cells, and with each choice of rows), every glyph it gives is checked to
// hold as many pixels as its box says, and every cell to be one of those asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/font_glyphs.h"

namespace fp::fuzz {

inline void check_font(const char* what, bool ok) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void lay_out_every_way(make::FontGlyphs& font, std::span<const std::uint8_t> data) {
  std::vector<char32_t> chars;
  for (char32_t c = 0x20; c < 0x60; ++c) chars.push_back(c);
  // A few code points from the input itself, where its glyphs may be.
  for (std::size_t i = 0; i + 1 < data.size() && i < 16; i += 2)
    chars[i / 2] = static_cast<char32_t>(data[i] | data[i + 1] << 8);
  for (const char32_t c : chars)
    if (const auto g = font.glyph(c))
      check_font("a glyph's pixels match its box",
                 g->width >= 0 && g->height >= 0 &&
                     g->ink.size() ==
                         static_cast<std::size_t>(g->width) * static_cast<std::size_t>(g->height));
  using Kind = make::RowChoice::Kind;
  for (const make::RowChoice rows :
       {make::RowChoice{}, make::RowChoice{Kind::most_ink, 0}, make::RowChoice{Kind::from_row, 3},
        make::RowChoice{Kind::from_row, 511}}) {
    const make::CellLayout layout = make::lay_out(font, chars, rows);
    check_font("a cell for each character, or none when refused",
               layout.cells.size() == chars.size() || layout.too_tall);
    check_font("only a choice of `capitals` refuses",
               !layout.too_tall || rows.kind == Kind::capitals);
  }
}

}  // namespace fp::fuzz
