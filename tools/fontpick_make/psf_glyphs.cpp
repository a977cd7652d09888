#include "tools/fontpick_make/psf_glyphs.h"

namespace fp::make {

namespace {

class PsfGlyphs final : public FontGlyphs {
 public:
  explicit PsfGlyphs(PsfFont font) : font_(std::move(font)) {}
  bool scalable() const override { return false; }
  // A console font has no baseline of its own: its whole cell is the line.
  std::optional<Line> line() const override { return Line{font_.height, 0}; }
  void set_pixel_size(int) override {}
  std::optional<InkGlyph> glyph(char32_t code_point) override {
    // Without a Unicode table the glyphs stand in the font's own order.
    const auto rows =
        font_.glyph_of.empty() ? font_.glyph(code_point) : font_.glyph_for(code_point);
    if (rows.empty()) return std::nullopt;
    InkGlyph g;
    g.advance = font_.width;
    g.top = font_.height;
    g.width = font_.width;
    g.height = font_.height;
    g.ink.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    for (int r = 0; r < g.height; ++r)
      for (int c = 0; c < g.width; ++c) {
        const std::uint8_t byte = rows[static_cast<std::size_t>(r) * font_.bytes_per_row +
                                       static_cast<std::size_t>(c / 8)];
        g.ink[static_cast<std::size_t>(r * g.width + c)] = byte >> (7 - c % 8) & 1;
      }
    return g;
  }

 private:
  PsfFont font_;
};

}  // namespace

bool is_psf(std::span<const std::uint8_t> b) {
  return (b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04) ||
         (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86);
}

std::unique_ptr<FontGlyphs> psf_glyphs(PsfFont font) {
  return std::make_unique<PsfGlyphs>(std::move(font));
}

}  // namespace fp::make
