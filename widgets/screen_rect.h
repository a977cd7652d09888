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
    return x >= 0 && y >= 0 && x >= left && x <= left + w - 1 && y >= top && y <= top + h - 1;
  }
};

}  // namespace fp
