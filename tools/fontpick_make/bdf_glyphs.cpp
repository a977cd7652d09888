/*
 * Parses a BDF font's text in one pass and serves its glyphs through the FontGlyphs interface.
 * bdf_glyphs cuts the bytes into lines and walks them in two states: outside a glyph it gathers
 * the font's metrics and character set, inside one it fills current until ENDCHAR stores it under
 * its code. The resulting BdfGlyphs owns the decoded glyphs, so the input bytes need not outlive
 * the call.
 */
#include "tools/fontpick_make/bdf_glyphs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fp::make {

namespace {

// Larger boxes than this are no glyphs of a font for 8-pixel cells; keeps every buffer small.
constexpr int kMaxBox = 512;

// One glyph as its BBX line places it: the offsets lead from the pen position on the baseline to
// the box's lower left corner, y up. A glyph without a BBX line keeps an empty box.
struct BdfChar {
  int advance = 0;
  int width = 0, height = 0, x_offset = 0, y_offset = 0;
  std::vector<std::uint8_t> ink;  // width x height
};

class BdfGlyphs final : public FontGlyphs {
 public:
  BdfGlyphs(Line line, bool unicode, std::unordered_map<long, BdfChar> chars)
      : line_(line), unicode_(unicode), chars_(std::move(chars)) {}
  bool scalable() const override { return false; }
  std::optional<Line> line() const override { return line_; }
  void set_pixel_size(int) override {}
  std::optional<InkGlyph> glyph(char32_t code_point) override {
    // A font of another registry agrees with Unicode on ASCII, and only there.
    if (!unicode_ && code_point >= 0x80) return std::nullopt;
    const auto found = chars_.find(static_cast<long>(code_point));
    if (found == chars_.end()) return std::nullopt;
    const BdfChar& c = found->second;
    InkGlyph g;
    g.advance = c.advance;
    g.left = c.x_offset;
    // Converts from the box's bottom edge to its top edge. A box 8 high with offset -2 gives top
    // 6: six rows above the baseline and two below.
    g.top = c.height + c.y_offset;
    g.width = c.width;
    g.height = c.height;
    g.ink = c.ink;
    return g;
  }

 private:
  Line line_;
  bool unicode_;
  std::unordered_map<long, BdfChar> chars_;
};

// Runs of blanks count as one separator. The results are views into the line, valid as long as its
// text.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) out.push_back(line.substr(start, at - start));
  }
  return out;
}

// The whole word has to be a decimal number that fits a long, so "12x" gives nothing. from_chars
// takes no plus sign, so it is dropped first.
std::optional<long> number(std::string_view word) {
  long value = 0;
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string lower_unquoted(std::string_view word) {
  std::string out;
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (const char c : word)
    if (c != '"') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::unique_ptr<FontGlyphs> bdf_glyphs(std::span<const std::uint8_t> bytes, std::string& error) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline ends at the text's end; at then moves past the size and stops
    // the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  if (lines.empty() || !text.starts_with("STARTFONT")) {
    error = "not a BDF font";
    return nullptr;
  }
  std::optional<long> font_ascent, font_descent;
  long box_height = 0, box_y_offset = 0;
  std::string registry, encoding;
  std::unordered_map<long, BdfChar> chars;
  std::optional<long> code;
  BdfChar current;
  bool in_char = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto w = words(lines[i]);
    if (w.empty()) continue;
    const std::string_view key = w[0];
    // A missing word and a malformed one both give nothing, so the branches below test one
    // condition.
    const auto arg = [&](std::size_t n) -> std::optional<long> {
      return n < w.size() ? number(w[n]) : std::nullopt;
    };
    if (!in_char) {
      if (key == "FONTBOUNDINGBOX" && arg(2) && arg(4)) {
        box_height = *arg(2);
        box_y_offset = *arg(4);
      } else if (key == "FONT_ASCENT" && arg(1)) {
        font_ascent = arg(1);
      } else if (key == "FONT_DESCENT" && arg(1)) {
        font_descent = arg(1);
      } else if (key == "CHARSET_REGISTRY" && w.size() > 1) {
        registry = lower_unquoted(w[1]);
      } else if (key == "CHARSET_ENCODING" && w.size() > 1) {
        encoding = lower_unquoted(w[1]);
      } else if (key == "STARTCHAR") {
        in_char = true;
        // Starts afresh, so a glyph without its own box or advance can't inherit the previous
        // one's.
        current = BdfChar{};
        code.reset();
      }
      continue;
    }
    if (key == "ENCODING") {
      code = arg(1);
    } else if (key == "DWIDTH" && arg(1)) {
      current.advance = static_cast<int>(std::clamp(*arg(1), -long{kMaxBox}, long{kMaxBox}));
    } else if (key == "BBX") {
      // The box sets the size of the ink buffer, so a bad one refuses the font instead of being
      // clamped. The largest accepted box takes 512 * 512 bytes.
      if (!arg(1) || !arg(2) || !arg(3) || !arg(4) || *arg(1) < 0 || *arg(2) < 0 ||
          *arg(1) > kMaxBox || *arg(2) > kMaxBox || std::labs(*arg(3)) > kMaxBox ||
          std::labs(*arg(4)) > kMaxBox) {
        error = "a BDF font with a broken glyph box";
        return nullptr;
      }
      current.width = static_cast<int>(*arg(1));
      current.height = static_cast<int>(*arg(2));
      current.x_offset = static_cast<int>(*arg(3));
      current.y_offset = static_cast<int>(*arg(4));
    } else if (key == "BITMAP") {
      // The rows are decoded with the box known at this point, so BBX has to come before BITMAP.
      current.ink.assign(
          static_cast<std::size_t>(current.width) * static_cast<std::size_t>(current.height), 0);
      for (int r = 0; r < current.height && i + 1 < lines.size(); ++r) {
        const std::string_view row = lines[i + 1];
        // A bitmap with too few rows leaves ENDCHAR unread, so the outer loop still meets it and
        // stores the glyph.
        if (row.starts_with("ENDCHAR")) break;
        ++i;
        for (int c = 0; c < current.width; ++c) {
          // One hex digit holds four pixels, its high bit the leftmost. Column 5 is digit 1, bit
          // 2, so the row "50" inks columns 1 and 3. Digits that are absent or not hex leave their
          // pixels blank.
          const std::size_t digit = static_cast<std::size_t>(c / 4);
          const int value = digit < row.size() ? hex_digit(row[digit]) : 0;
          if (value > 0 && (value >> (3 - c % 4) & 1) != 0)
            current.ink[static_cast<std::size_t>(r * current.width + c)] = 1;
        }
      }
    } else if (key == "ENDCHAR") {
      in_char = false;
      // A box given after the bitmap, or no bitmap: the ink always fills the box.
      const std::size_t area =
          static_cast<std::size_t>(current.width) * static_cast<std::size_t>(current.height);
      if (current.ink.size() != area) current.ink.assign(area, 0);
      // Unencoded glyphs (ENCODING -1) have no code point; the first glyph of a code counts.
      if (code && *code >= 0) chars.try_emplace(*code, std::move(current));
    }
  }
  if (chars.empty()) {
    error = "a BDF font with no glyphs";
    return nullptr;
  }
  // Without the properties, the font's box gives the line.
  const long ascent = font_ascent.value_or(box_height + box_y_offset);
  // A box 16 high at offset -4 gives ascent 12 and descent 4.
  const long descent = font_descent.value_or(-box_y_offset);
  const Line line{static_cast<int>(std::clamp(ascent, -long{kMaxBox}, long{kMaxBox})),
                  static_cast<int>(std::clamp(descent, -long{kMaxBox}, long{kMaxBox}))};
  // ISO 8859-1 qualifies because its codes equal the first 256 of Unicode. A font that names no
  // registry doesn't, and so answers for ASCII alone.
  const bool unicode =
      registry.starts_with("iso10646") || (registry == "iso8859" && encoding == "1");
  return std::make_unique<BdfGlyphs>(line, unicode, std::move(chars));
}

}  // namespace fp::make
