// The glyphs of a font file, whatever its format, as ink pixels around the pen position on the
// baseline: console fonts through our PSF reader, BDF, PCF, TrueType and OpenType through
// FreeType (outlines rendered monochrome, no anti-aliasing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fp::make {

struct InkGlyph {
  int advance = 0;  // the width of the cell the font gives the glyph
  int left = 0;     // x of the bitmap's column 0, from the pen position
  int top = 0;      // bitmap rows above the baseline: row r lies on y = top - 1 - r (y up)
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;  // width x height, top row first, 1 where ink

  bool ink_at(int column, int row) const {
    return ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(column)] != 0;
  }
};

// The line a bitmap font is drawn on: rows above the baseline and below it.
struct Line {
  int ascent = 0;
  int descent = 0;
};

class FontGlyphs {
 public:
  virtual ~FontGlyphs() = default;
  // Outline fonts are rendered at a size of our choice; bitmap fonts have theirs.
  virtual bool scalable() const = 0;
  virtual std::optional<Line> line() const = 0;
  // Outline fonts only: the size in pixels per em of the next glyphs.
  virtual void set_pixel_size(int pixels) = 0;
  // The glyph of a code point; nothing when the font has none.
  virtual std::optional<InkGlyph> glyph(char32_t code_point) = 0;
};

// The largest font file read (decompressed); CJK outline fonts reach a few tens of MiB.
inline constexpr std::size_t kMaxFontBytes = std::size_t{64} << 20;

// Reads a font file, gzip-compressed or plain. nullptr with `error` set (one phrase naming the
// file) when it cannot be read or is no font we read.
std::unique_ptr<FontGlyphs> open_font(const std::string& path, std::string& error);

}  // namespace fp::make
