// What drawing operations draw with: view, logical window, colours and the text fonts.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text/text_font.h"

namespace fp {

// The view set by set_view. x1..y2 is the clip rectangle in screen pixels, inclusive and
// inside the screen; it is empty (x1 > x2 or y1 > y2) when the view lies wholly off-screen.
// left..bottom is the rectangle as given, corners ordered but not clipped: its top-left corner
// is the drawing origin and its size is what a logical window is scaled to.
struct ViewState {
  bool active = false;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The logical window set by set_window over the view (or the screen).
struct WindowState {
  bool active = false;
  bool screen_oriented = true;  // y grows downward; otherwise upward
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

struct DrawState {
  std::int32_t foreground = 15;
  std::int32_t background = 0;

  ViewState view;
  WindowState window;

  // The three built-in text fonts; their glyph tables lie back to back in font_block, which
  // starts a cache line: a 16-row glyph never straddles two, and where the glyphs lie does not
  // move with the fields before them (draw_text took half as long again at one such place).
  bool fonts_filled = false;  // filled once, at the first open_screen, never again
  alignas(64) std::array<std::uint8_t, kFontBlockSize> font_block{};
  std::array<TextFont, 3> text_fonts{};
  std::int32_t current_font = 2;  // index into text_fonts
  // Counts the glyph table's hand-outs for writing (glyph_table()): a drawing remembered
  // before one may show glyphs that have changed since.
  std::uint64_t glyph_writes = 0;
};

}  // namespace fp
