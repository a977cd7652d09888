#include "tools/fontpick_make/bdf_glyphs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/fontpick_make/hex_digits.h"

namespace fp::make {

namespace {

// Larger boxes than this are no glyphs of a font for 8-pixel cells; keeps every buffer small.
constexpr int kMaxBox = 512;
constexpr std::size_t kNoBitmap = std::numeric_limits<std::size_t>::max();

// A glyph as the file gives it: its box, and where its bitmap's rows start in the text. The
// rows are decoded only when the glyph is asked for, so that what is kept for every glyph is a
// few bytes (fewer than its text takes), whatever box it declares.
struct BdfChar {
  long code = -1;
  int advance = 0;
  int width = 0, height = 0, x_offset = 0, y_offset = 0;
  std::size_t bitmap_at = kNoBitmap;  // the first row's line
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

// The text's lines one by one, without their line ends (LF or CR LF).
class Lines {
 public:
  explicit Lines(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}
  bool next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    start_ = at_;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    return true;
  }
  std::size_t start() const { return start_; }  // where the last line began
  std::size_t after() const { return at_; }     // where the next line begins

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t start_ = 0;
};

class BdfGlyphs final : public FontGlyphs {
 public:
  BdfGlyphs(std::string_view text, Line line, bool unicode, std::vector<BdfChar> chars)
      : text_(text), line_(line), unicode_(unicode), chars_(std::move(chars)) {}
  bool scalable() const override { return false; }
  std::optional<Line> line() const override { return line_; }
  void set_pixel_size(int) override {}
  std::optional<InkGlyph> glyph(char32_t code_point) override {
    // A font of another registry agrees with Unicode on ASCII, and only there.
    if (!unicode_ && code_point >= 0x80) return std::nullopt;
    const auto found = std::lower_bound(chars_.begin(), chars_.end(), static_cast<long>(code_point),
                                        [](const BdfChar& c, long code) { return c.code < code; });
    if (found == chars_.end() || found->code != static_cast<long>(code_point)) return std::nullopt;
    const BdfChar& c = *found;
    InkGlyph g;
    g.advance = c.advance;
    g.left = c.x_offset;
    g.top = c.height + c.y_offset;
    // Only the rows and columns the bitmap's text holds: the box's others are blank, and left
    // out, so that what a glyph takes is bounded by its text, not by the box it declares.
    std::vector<std::string_view> rows;
    std::size_t digits = 0;
    if (c.bitmap_at != kNoBitmap) {
      Lines lines(text_, c.bitmap_at);
      std::string_view row;
      while (static_cast<int>(rows.size()) < c.height && lines.next(row) &&
             !row.starts_with("ENDCHAR")) {
        rows.push_back(row);
        digits = std::max(digits, row.size());
      }
    }
    g.width = static_cast<int>(std::min(static_cast<std::size_t>(c.width), 4 * digits));
    g.height = g.width > 0 ? static_cast<int>(rows.size()) : 0;
    g.ink.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    for (int r = 0; r < g.height; ++r) {
      const std::string_view row = rows[static_cast<std::size_t>(r)];
      for (int col = 0; col < g.width; ++col) {
        const std::size_t digit = static_cast<std::size_t>(col / 4);
        const int value = digit < row.size() ? hex_digit(row[digit]) : 0;
        if (value > 0 && (value >> (3 - col % 4) & 1) != 0)
          g.ink[static_cast<std::size_t>(r * g.width + col)] = 1;
      }
    }
    return g;
  }

 private:
  std::string_view text_;
  Line line_;
  bool unicode_;
  std::vector<BdfChar> chars_;  // by code; the first glyph of a code only
};

}  // namespace

std::unique_ptr<FontGlyphs> bdf_glyphs(std::span<const std::uint8_t> bytes, std::string& error) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with("STARTFONT")) {
    error = "not a BDF font";
    return nullptr;
  }
  std::optional<long> font_ascent, font_descent;
  long box_height = 0, box_y_offset = 0;
  std::string registry, encoding;
  std::vector<BdfChar> chars;
  BdfChar current;
  bool in_char = false;
  Lines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    const auto w = words(line);
    if (w.empty()) continue;
    const std::string_view key = w[0];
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
        current = BdfChar{};
      }
      continue;
    }
    if (key == "ENCODING") {
      current.code = arg(1).value_or(-1);
    } else if (key == "DWIDTH" && arg(1)) {
      current.advance = static_cast<int>(std::clamp(*arg(1), -long{kMaxBox}, long{kMaxBox}));
    } else if (key == "BBX") {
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
      // A box given after the bitmap: the bitmap was read for no box; the glyph stays blank.
      current.bitmap_at = kNoBitmap;
    } else if (key == "BITMAP") {
      current.bitmap_at = lines.after();
      // The rows are the bitmap's; they are read again, as the glyph's, when it is asked for.
      Lines rows(text, lines.after());
      std::string_view row;
      for (int r = 0; r < current.height && rows.next(row) && !row.starts_with("ENDCHAR"); ++r)
        lines.next(row);
    } else if (key == "ENDCHAR") {
      in_char = false;
      // Unencoded glyphs (ENCODING -1) have no code point.
      if (current.code >= 0) chars.push_back(current);
    }
  }
  // The first glyph of a code counts.
  std::stable_sort(chars.begin(), chars.end(),
                   [](const BdfChar& a, const BdfChar& b) { return a.code < b.code; });
  chars.erase(std::unique(chars.begin(), chars.end(),
                          [](const BdfChar& a, const BdfChar& b) { return a.code == b.code; }),
              chars.end());
  if (chars.empty()) {
    error = "a BDF font with no glyphs";
    return nullptr;
  }
  // Without the properties, the font's box gives the line.
  const long ascent = font_ascent.value_or(box_height + box_y_offset);
  const long descent = font_descent.value_or(-box_y_offset);
  const Line font_line{static_cast<int>(std::clamp(ascent, -long{kMaxBox}, long{kMaxBox})),
                       static_cast<int>(std::clamp(descent, -long{kMaxBox}, long{kMaxBox}))};
  const bool unicode =
      registry.starts_with("iso10646") || (registry == "iso8859" && encoding == "1");
  return std::make_unique<BdfGlyphs>(text, font_line, unicode, std::move(chars));
}

}  // namespace fp::make
