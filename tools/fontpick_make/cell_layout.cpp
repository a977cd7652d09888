#include "tools/fontpick_make/cell_layout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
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

Box box(const InkGlyph& g) {
  const InkExtent e = extent(g);
  int left = 0;
  int right = std::max(g.advance, 0);
  if (e.any()) {
    left = std::min(left, e.left);
    right = std::max(right, e.right + 1);
  }
  const int width = right - left;
  if (width <= kCell) return {left, width};
  // A space of advance 9, an '@' of 8 columns in a 9-column cell: the ink decides.
  if (!e.any()) return {left, kCell};
  if (e.right - e.left + 1 <= kCell)
    return {std::clamp(left + (width - kCell) / 2, e.right + 1 - kCell, e.left), kCell};
  return {e.left, e.right - e.left + 1};
}

struct Glyphs {
  std::vector<std::optional<InkGlyph>> chars;
  struct Reference {
    char32_t code_point;
    InkGlyph glyph;
  };
  std::vector<Reference> reference;
};

Glyphs load(FontGlyphs& font, std::span<const char32_t> chars) {
  Glyphs out;
  for (const char32_t c : chars) out.chars.push_back(font.glyph(c));
  for (const char32_t c : kReference)
    if (auto g = font.glyph(c)) out.reference.push_back({c, std::move(*g)});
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

// The top row (y up from the baseline) of the 8 rows holding the most ink of the glyphs; of
// equal bands the one nearest `fallback`. A band whose top row has no ink is never better than
// the one below it, so only inked rows are tried: what is kept grows with the ink, not with
// where a font puts it.
int most_ink_top(const std::vector<std::optional<InkGlyph>>& glyphs, int fallback) {
  std::map<int, long> per_row;  // y -> pixels of ink on that row
  for (const auto& g : glyphs) {
    if (!g) continue;
    for (int r = 0; r < g->height; ++r) {
      int count = 0;
      for (int c = 0; c < g->width; ++c) count += g->ink_at(c, r) ? 1 : 0;
      if (count > 0) per_row[g->top - 1 - r] += count;
    }
  }
  int best = fallback;
  long best_ink = -1;
  for (const auto& [top, ink] : per_row) {
    long sum = 0;
    for (auto row = per_row.lower_bound(top - kCell + 1); row != per_row.end() && row->first <= top;
         ++row)
      sum += row->second;
    if (sum > best_ink ||
        (sum == best_ink && std::abs(top - fallback) < std::abs(best - fallback))) {
      best = top;
      best_ink = sum;
    }
  }
  return best;
}

// The font's capitals (without J and Q, which reach below the baseline in many fonts) are
// taller than the cell.
bool font_capitals_too_tall(const Glyphs& g) {
  std::vector<const InkGlyph*> capitals;
  for (const auto& r : g.reference)
    if (r.code_point >= U'A' && r.code_point <= U'Z' && r.code_point != U'J' &&
        r.code_point != U'Q')
      capitals.push_back(&r.glyph);
  const auto span = ink_rows(capitals);
  return span && span->first - span->second + 1 > kCell;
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

CellLayout lay_out(FontGlyphs& font, std::span<const char32_t> chars, RowChoice rows) {
  CellLayout out;
  Glyphs glyphs;
  bool tall = false;
  if (font.scalable()) {
    bool found = false;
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
    // The capitals asked for; J and Q reach below the baseline in many fonts, like descenders.
    std::vector<const InkGlyph*> capitals;
    for (std::size_t i = 0; i < chars.size(); ++i)
      if (chars[i] >= U'A' && chars[i] <= U'Z' && chars[i] != U'J' && chars[i] != U'Q' &&
          glyphs.chars[i])
        capitals.push_back(&*glyphs.chars[i]);
    if (const auto span = ink_rows(capitals); span && span->first - span->second + 1 > kCell) {
      out.capital_rows = span->first - span->second + 1;
      if (rows.kind == RowChoice::Kind::capitals) {
        out.too_tall = true;
        return out;
      }
      tall = true;
    }
  }

  std::vector<const InkGlyph*> reference = baseline_glyphs(glyphs);
  if (!font.scalable() && !tall && font_capitals_too_tall(glyphs)) {
    // The font's capitals are taller than the cell, those asked for (if any) are not: keeping
    // the font's whole would cut what is asked for, which then places itself.
    reference.clear();
    for (const auto& c : glyphs.chars)
      if (c) reference.push_back(&*c);
  }
  int top = top_row(reference, font);
  if (!font.scalable()) {
    if (rows.kind == RowChoice::Kind::from_row) {
      const Line line = font.line().value_or(Line{top + 1, 0});
      top = line.ascent - 1 - rows.row;
    } else if (rows.kind == RowChoice::Kind::most_ink && tall) {
      top = most_ink_top(glyphs.chars, top);
    }
  }
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::array<std::uint8_t, kCell> cell{};
    const auto& g = glyphs.chars[i];
    if (!g) {
      out.missing.push_back(chars[i]);
      out.cells.push_back(cell);
      continue;
    }
    const Box b = box(*g);
    const int dx = (kCell - b.width) / 2 - b.left;  // centred; a spare column goes right
    bool cut = false;
    bool cut_columns = false;
    for (int r = 0; r < g->height; ++r)
      for (int c = 0; c < g->width; ++c) {
        if (!g->ink_at(c, r)) continue;
        const int x = dx + g->left + c;
        const int y = top - (g->top - 1 - r);
        if (x < 0 || x >= kCell) cut_columns = true;
        if (y < 0 || y >= kCell) cut = true;
        if (x < 0 || x >= kCell || y < 0 || y >= kCell) continue;
        cell[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(1u << x);
      }
    if (cut) out.cut.push_back(chars[i]);
    if (cut_columns) out.cut_columns.push_back(chars[i]);
    out.cells.push_back(cell);
  }
  return out;
}

}  // namespace fp::make
