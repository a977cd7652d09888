// The runtime's records of remembered drawings (platform/draw/remembered_drawing.h): a part of
// its own, so that only the code that keeps them is built against them.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/remembered_drawing.h"

namespace fp {

// What a drawing takes from the runtime besides its arguments and where it lands: the text
// font, how many times its glyphs were handed out for writing, and the colours.
struct DrawingState {
  std::int32_t font = 0;
  std::uint64_t glyph_writes = 0;
  std::int32_t foreground = 0;
  std::int32_t background = 0;
  bool operator==(const DrawingState&) const = default;
};

// A drawing the program repeats unchanged frame after frame (platform/draw/remembered_drawing.h):
// its area on the screen, its function and key, what it was drawn with, and the rows of the
// glyphs it used as they were (a glyph table kept by the program may be written at any time).
struct RememberedDrawing {
  bool held = false;
  std::int64_t x1 = 0;  // the area in screen pixels, inclusive
  std::int64_t y1 = 0;
  std::int64_t x2 = -1;
  std::int64_t y2 = -1;
  RememberedDraw draw = nullptr;
  std::int64_t key_value = 0;
  std::string key_text;
  DrawingState state;
  std::string glyph_chars;               // the characters whose glyphs it drew, in order
  std::vector<std::uint8_t> glyph_rows;  // their rows, glyph after glyph
};

// The drawing being watched for remembering: everything written since it began, as one box.
struct DrawingUnderWay {
  bool active = false;  // between the start and the end of the outermost draw_unless_shown
  bool wrote = false;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t x2 = 0;
  std::int64_t y2 = 0;
  bool plain_state = false;  // began with no view or logical window set
  DrawingState state;
  std::bitset<256> glyphs;  // the characters draw_text drew from the current font
};

struct RememberedDrawings {
  // Drawings the screen still shows as drawn, until an operation writes into their areas.
  std::array<RememberedDrawing, 8> slots{};
  std::size_t next = 0;  // the slot a new drawing takes when none is free
  DrawingUnderWay under_way;
};

}  // namespace fp
