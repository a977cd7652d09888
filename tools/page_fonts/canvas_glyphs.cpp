#include "tools/page_fonts/canvas_glyphs.h"

#include <cstdint>

#include "tools/fontpick_make/cell_layout.h"

// The page's side (page_fonts.js): draws `code_point` at `pixels` per em with its pen at
// (pixels, 2 * pixels) of a square of 3 * pixels, writes 1 for each pixel of ink (alpha at
// least half) into `ink`, row by row, and returns the advance in pixels, or -1 when the font
// cannot be drawn.
extern "C" int fp_page_draw_glyph(int code_point, int pixels, std::uint8_t* ink);

namespace fp::make {

namespace {

class CanvasGlyphs final : public FontGlyphs {
 public:
  bool scalable() const override { return true; }
  std::optional<Line> line() const override { return std::nullopt; }
  void set_pixel_size(int pixels) override { pixels_ = pixels; }
  std::optional<InkGlyph> glyph(char32_t code_point) override {
    InkGlyph g;
    g.width = 3 * pixels_;
    g.height = 3 * pixels_;
    g.left = -pixels_;
    g.top = 2 * pixels_;
    g.ink.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    g.advance = fp_page_draw_glyph(static_cast<int>(code_point), pixels_, g.ink.data());
    if (g.advance < 0) return std::nullopt;
    return g;
  }

 private:
  int pixels_ = kLargestPixelSize;
};

}  // namespace

std::unique_ptr<FontGlyphs> canvas_glyphs() {
  return std::make_unique<CanvasGlyphs>();
}

}  // namespace fp::make
