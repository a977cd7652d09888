// The hit-test rectangle shared by every widget and the toolbar buttons.
#pragma once

#include <cstdint>

namespace fp {

// A rectangle of screen pixels: top-left corner and size. 64-bit, so that left + w stays
// exact for any 32-bit origin, position and size a widget is handed.
struct ScreenRect {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;

  // Inclusive on all four bounds; nothing is inside when w or h is not positive. Screen pixels
  // start at 0 and the runtime reports a pointer it cannot see as (-1, -1), so a negative
  // position is never inside, whatever the rectangle.
  constexpr bool contains(std::int64_t x, std::int64_t y) const {
    // The rectangle's first column and row clamped to 0, rather than two more tests of the
    // pointer: the dialog frame measurably slowed with those.
    const std::int64_t first_x = left > 0 ? left : 0;
    const std::int64_t first_y = top > 0 ? top : 0;
    return x >= first_x && x <= left + w - 1 && y >= first_y && y <= top + h - 1;
  }
};

}  // namespace fp
