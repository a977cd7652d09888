/*
 * Fits a font's glyphs into cells of kCell x kCell pixels that share one baseline. lay_out loads
 * the requested glyphs together with a reference set of Latin letters, at the largest size that
 * fits for a scalable font, or checks the one size a fixed font has. top_row then picks the height
 * above the baseline that becomes the cells' first row, and each glyph is centred across and drawn
 * against it. On a refusal lay_out returns early with the reason set and no cells.
 */
#include "tools/fontpick_make/cell_layout.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace fp::make {

namespace {

// The capitals have to stay first: kCapitals and the count in load rely on that order.
constexpr char32_t kReference[] = {U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K',
                                   U'L', U'M', U'N', U'O', U'P', U'Q', U'R', U'S', U'T', U'U', U'V',
                                   U'W', U'X', U'Y', U'Z', U'g', U'j', U'p', U'q', U'y'};

// Both ends are inclusive. The limits start crossed over, so any() is false until a pixel is
// added.
struct InkExtent {
  int left = std::numeric_limits<int>::max();  // columns, from the pen position
  int right = std::numeric_limits<int>::min();
  int top = std::numeric_limits<int>::min();  // rows, y up from the baseline
  int bottom = std::numeric_limits<int>::max();
  bool any() const { return right >= left; }
};

InkExtent extent(const InkGlyph& g) {
  InkExtent e;
  for (int r = 0; r < g.height; ++r)
    for (int c = 0; c < g.width; ++c)
      if (g.ink_at(c, r)) {
        e.left = std::min(e.left, g.left + c);
        e.right = std::max(e.right, g.left + c);
        // Glyph rows run down but heights run up: with top 6, row 0 is at height 5 and row 6 at
        // -1, just below the baseline.
        e.top = std::max(e.top, g.top - 1 - r);
        e.bottom = std::min(e.bottom, g.top - 1 - r);
      }
  return e;
}

struct Box {
  int left = 0;
  int width = 0;
};

// Joins the advance with ink that sticks out of it. Advance 6 with ink in columns -1 to 6 gives
// left -1 and width 8; a negative advance counts as 0.
Box box(const InkGlyph& g) {
  const InkExtent e = extent(g);
  int left = 0;
  int right = std::max(g.advance, 0);
  if (e.any()) {
    left = std::min(left, e.left);
    right = std::max(right, e.right + 1);
  }
  return {left, right - left};
}

constexpr std::size_t kCapitals = 26;  // the first of kReference

struct Glyphs {
  std::vector<std::optional<InkGlyph>> chars;
  struct Reference {
    char32_t code_point;
    InkGlyph glyph;
  };
  std::vector<Reference> reference;
  std::size_t capitals = 0;  // how many of `reference` are capitals
};

Glyphs load(FontGlyphs& font, std::span<const char32_t> chars) {
  Glyphs out;
  for (const char32_t c : chars) out.chars.push_back(font.glyph(c));
  for (std::size_t i = 0; i < std::size(kReference); ++i)
    if (auto g = font.glyph(kReference[i])) {
      out.reference.push_back({kReference[i], std::move(*g)});
      if (i < kCapitals) ++out.capitals;
    }
  return out;
}

// The ink's span, top and bottom row, over the glyphs; nothing without ink.
std::optional<std::pair<int, int>> ink_rows(std::span<const InkGlyph* const> glyphs) {
  std::optional<std::pair<int, int>> rows;
  for (const InkGlyph* g : glyphs) {
    const InkExtent e = extent(*g);
    if (!e.any()) continue;
    if (!rows) rows = std::pair{e.top, e.bottom};
    rows->first = std::max(rows->first, e.top);
    rows->second = std::min(rows->second, e.bottom);
  }
  return rows;
}

// The glyphs that place the baseline: the reference set, else (a font without Latin letters)
// every glyph asked for.
std::vector<const InkGlyph*> baseline_glyphs(const Glyphs& g) {
  std::vector<const InkGlyph*> out;
  for (const auto& r : g.reference) out.push_back(&r.glyph);
  // Reference glyphs without any ink can't place a baseline, so they count as absent.
  if (ink_rows(out)) return out;
  out.clear();
  for (const auto& c : g.chars)
    if (c) out.push_back(&*c);
  return out;
}

// Every requested glyph is tested for width, but the height test covers just the baseline glyphs,
// so a taller character can still be cut in lay_out.
bool fits(const Glyphs& g) {
  for (const auto& c : g.chars)
    if (c && box(*c).width > kCell) return false;
  const auto refs = baseline_glyphs(g);
  const auto rows = ink_rows(refs);
  return !rows || rows->first - rows->second + 1 <= kCell;
}

}  // namespace

int box_width(const InkGlyph& glyph) {
  return box(glyph).width;
}

std::span<const char32_t> reference_chars() {
  return kReference;
}

int top_row(std::span<const InkGlyph* const> reference, const FontGlyphs& font) {
  // The font's own line is preferred when it fits. With a kCell of 8, ascent 5 and descent 1 leave
  // 2 spare rows, so the result is 5 - 1 + 1 = 5, one spare row above and one below.
  if (const auto line = font.line(); line && line->ascent + line->descent <= kCell) {
    const int spare = kCell - (line->ascent + line->descent);
    return line->ascent - 1 + spare / 2;
  }
  const auto rows = ink_rows(reference);
  if (!rows) return kCell - 1;
  const int span = rows->first - rows->second + 1;
  if (span > kCell) return rows->first;  // the capitals whole, the descenders cut
  // An odd spare row goes below the ink.
  return rows->first + (kCell - span) / 2;
}

CellLayout lay_out(FontGlyphs& font, std::span<const char32_t> chars) {
  CellLayout out;
  Glyphs glyphs;
  if (font.scalable()) {
    bool found = false;
    // Runs from large to small and stops at the first fit, so glyphs still holds that size. The
    // size has to be set before load asks for glyphs.
    for (int size = kLargestPixelSize; size >= kSmallestPixelSize && !found; --size) {
      font.set_pixel_size(size);
      glyphs = load(font, chars);
      found = fits(glyphs);
      if (found) out.pixel_size = size;
    }
    if (!found) {
      out.no_size_fits = true;
      return out;
    }
  } else {
    glyphs = load(font, chars);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const auto& g = glyphs.chars[i];
      if (g && box(*g).width > kCell) {
        out.too_wide = true;
        out.wide_char = chars[i];
        out.wide_width = box(*g).width;
        return out;
      }
    }
    std::vector<const InkGlyph*> capitals;
    // J and Q reach below the baseline in many fonts, like descenders.
    for (std::size_t i = 0; i < glyphs.capitals; ++i)
      if (glyphs.reference[i].code_point != U'J' && glyphs.reference[i].code_point != U'Q')
        capitals.push_back(&glyphs.reference[i].glyph);
    // Only the capitals decide this; descenders may be cut, as top_row then keeps the top of the
    // ink.
    if (const auto rows = ink_rows(capitals); rows && rows->first - rows->second + 1 > kCell) {
      out.too_tall = true;
      out.capital_rows = rows->first - rows->second + 1;
      return out;
    }
  }

  const int top = top_row(baseline_glyphs(glyphs), font);
  // Missing characters get a blank cell too, so cells stays in step with chars.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::array<std::uint8_t, kCell> rows{};
    const auto& g = glyphs.chars[i];
    if (!g) {
      out.missing.push_back(chars[i]);
      out.cells.push_back(rows);
      continue;
    }
    const Box b = box(*g);
    // With a kCell of 8, a box with left -1 and width 6 gives dx = 1 + 1 = 2, so its first column
    // lands in cell column 1.
    const int dx = (kCell - b.width) / 2 - b.left;  // centred; a spare column goes right
    bool cut = false;
    for (int r = 0; r < g->height; ++r)
      for (int c = 0; c < g->width; ++c) {
        if (!g->ink_at(c, r)) continue;
        const int x = dx + g->left + c;
        const int y = top - (g->top - 1 - r);
        // Box widths were checked on both paths above, so it is rows above or below the cell that
        // get cut here. The test also guards the array index below.
        if (x < 0 || x >= kCell || y < 0 || y >= kCell) {
          cut = true;
          continue;
        }
        rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(1u << x);
      }
    if (cut) out.cut.push_back(chars[i]);
    out.cells.push_back(rows);
  }
  return out;
}

}  // namespace fp::make
