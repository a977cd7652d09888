/*
 * Turns the text of a .hex font into glyph bitmaps on demand. Both entry points walk the text with
 * glyph_lines and judge a line with glyph_line: is_hex looks at the first glyph line alone, while
 * hex_glyphs goes through them in order and refuses the font at the first broken one. Only a code,
 * a width and an offset into the text are kept for a glyph. The pixels are unpacked when glyph()
 * is called, so the caller's bytes must outlive the returned object.
 */
#include "tools/fontpick_make/hex_glyphs.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/fontpick_make/hex_digits.h"

namespace fp::make {

namespace {

constexpr int kRows = 16;
// The form's glyphs stand on a baseline two rows above their bottom.
constexpr Line kLine{14, 2};
constexpr char32_t kLastCodePoint = 0x10FFFF;

// A glyph line: its code, and where its rows' digits start in the text.
struct HexChar {
  char32_t code = 0;
  // 32 bits are enough because hex_glyphs refuses a longer text before it keeps any offset.
  std::uint32_t rows_at = 0;
  int width = 0;
};

bool all_hex(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return hex_digit(c) >= 0; });
}

// A glyph line, or nothing.
std::optional<HexChar> glyph_line(std::string_view line, std::size_t at) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon < 4 || colon > 6) return std::nullopt;
  const std::string_view code = line.substr(0, colon);
  const std::string_view rows = line.substr(colon + 1);
  // An empty part fails too, so "0041:" is no glyph line. glyph() relies on this check: it shifts
  // the digits' values without testing for -1.
  if (!all_hex(code) || !all_hex(rows)) return std::nullopt;
  // Whole bytes a row: 8 to 32 pixels wide.
  if (rows.size() % (2 * kRows) != 0 || rows.size() > 8 * kRows) return std::nullopt;
  // At most six digits come here, so the value stays within 24 bits and the shift cannot overflow.
  char32_t value = 0;
  for (const char c : code) value = value << 4 | static_cast<char32_t>(hex_digit(c));
  if (value > kLastCodePoint) return std::nullopt;
  // The offset counts from the start of the whole text, not of the line. A digit is four pixels:
  // 32 digits over 16 rows are 2 a row, so 8 pixels wide; 64 digits make 16.
  return HexChar{value, static_cast<std::uint32_t>(at + colon + 1),
                 static_cast<int>(rows.size() / kRows * 4)};
}

// Calls `each(line, start)` for each line that is neither blank nor a comment; stops at false.
template <typename Each>
void glyph_lines(std::string_view text, Each each) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // With CRLF line ends the '\r' would count as a bad digit; once it is dropped, a line holding
    // nothing else is blank.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] != '#' && !each(line, at)) return;
    // After a last line without '\n' this lands one past the size, which ends the loop as well.
    at = end + 1;
  }
}

class HexGlyphs final : public FontGlyphs {
 public:
  HexGlyphs(std::string_view text, std::vector<HexChar> chars)
      : text_(text), chars_(std::move(chars)) {}
  bool scalable() const override { return false; }
  std::optional<Line> line() const override { return kLine; }
  void set_pixel_size(int) override {}
  std::optional<InkGlyph> glyph(char32_t code_point) override {
    const auto found =
        std::lower_bound(chars_.begin(), chars_.end(), code_point,
                         [](const HexChar& c, char32_t code) { return c.code < code; });
    // lower_bound gives the first code not below the wanted one, which may be a higher code, hence
    // the second test. The search needs chars_ sorted by code.
    if (found == chars_.end() || found->code != code_point) return std::nullopt;
    InkGlyph g;
    g.advance = found->width;
    g.top = kLine.ascent;
    g.width = found->width;
    g.height = kRows;
    g.ink.assign(static_cast<std::size_t>(g.width) * kRows, 0);
    // Rows are whole digits with no padding between them, so one running pixel index serves the
    // whole glyph: 8 x 16 is 128 pixels in 32 digits.
    const std::string_view digits = text_.substr(found->rows_at, g.ink.size() / 4);
    // The high bit of a digit is its leftmost pixel. Pixel 5 is in digit 1 at position 1, so it is
    // shifted by 2: a digit 4 (0100) sets it.
    for (std::size_t i = 0; i < g.ink.size(); ++i)
      g.ink[i] = static_cast<std::uint8_t>(hex_digit(digits[i / 4]) >> (3 - i % 4) & 1);
    return g;
  }

 private:
  std::string_view text_;
  std::vector<HexChar> chars_;  // by code; the first line of a code only
};

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool is_hex(std::span<const std::uint8_t> bytes) {
  bool glyph = false;
  glyph_lines(text_of(bytes), [&](std::string_view line, std::size_t at) {
    glyph = glyph_line(line, at).has_value();
    return false;
  });
  return glyph;
}

std::unique_ptr<FontGlyphs> hex_glyphs(std::span<const std::uint8_t> bytes, std::string& error) {
  const std::string_view text = text_of(bytes);
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    error = "a .hex font too large";
    return nullptr;
  }
  std::vector<HexChar> chars;
  // Counts glyph lines only, so the number in the message skips blank and comment lines. It starts
  // at 1, which leaves 0 in `broken` to mean that none failed.
  std::size_t number = 0;
  std::size_t broken = 0;
  glyph_lines(text, [&](std::string_view line, std::size_t at) {
    ++number;
    const auto c = glyph_line(line, at);
    if (!c) {
      broken = number;
      return false;
    }
    chars.push_back(*c);
    return true;
  });
  if (broken != 0) {
    error = "a .hex font whose glyph line " + std::to_string(broken) + " is broken";
    return nullptr;
  }
  if (chars.empty()) {
    error = "a .hex font with no glyphs";
    return nullptr;
  }
  // The first line of a code counts.
  std::stable_sort(chars.begin(), chars.end(),
                   [](const HexChar& a, const HexChar& b) { return a.code < b.code; });
  // unique keeps the first of equal neighbours, and the stable sort has left that one the earliest
  // in the text.
  chars.erase(std::unique(chars.begin(), chars.end(),
                          [](const HexChar& a, const HexChar& b) { return a.code == b.code; }),
              chars.end());
  return std::make_unique<HexGlyphs>(text, std::move(chars));
}

}  // namespace fp::make
