// The rectangle drawing may touch: the view's clip rectangle, or the whole screen without a
// view. Shared by the drawing operations; callers hold the frame lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/draw/drawing_parts.h"
#include "platform/draw/fill_bytes.h"

namespace fp {

struct ClipRect {
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t x2 = -1;
  std::int64_t y2 = -1;

  bool empty() const { return x1 > x2 || y1 > y2; }
  bool contains(std::int64_t x, std::int64_t y) const {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
  }
};

// The whole screen as a clip rectangle (a widget's hit-test rectangle is widgets/ScreenRect).
inline ClipRect screen_clip(const DrawingParts& rt) {
  if (!rt.screen.open) return {};
  return {0, 0, static_cast<std::int64_t>(rt.screen.width) - 1,
          static_cast<std::int64_t>(rt.screen.height) - 1};
}

inline ClipRect clip_rect(const DrawingParts& rt) {
  if (!rt.screen.open) return {};
  if (!rt.draw.view.active) return screen_clip(rt);
  return {rt.draw.view.x1, rt.draw.view.y1, rt.draw.view.x2, rt.draw.view.y2};
}

inline ClipRect intersect(const ClipRect& a, const ClipRect& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// The pixel at (x, y), which the caller has checked lies on the screen.
inline std::uint8_t& pixel_at(DrawingParts& rt, std::int64_t x, std::int64_t y) {
  return rt.screen.pixels[static_cast<std::size_t>(y * rt.screen.width + x)];
}

// Fills columns x1..x2 of row y, already clipped to the screen; marks nothing.
inline void fill_span(DrawingParts& rt, std::int64_t y, std::int64_t x1, std::int64_t x2,
                      std::uint8_t colour) {
  if (x1 > x2) return;
  fill_bytes(&pixel_at(rt, x1, y), static_cast<std::size_t>(x2 - x1 + 1), colour);
}

// Fills columns x1..x2 of rows y1..y2, already clipped to the screen, and reports the rows it
// writes, run by run. A row known to hold the colour alone already is neither written nor
// reported; a whole row written is known to hold it.
inline void fill_rows(DrawingParts& rt, std::int64_t y1, std::int64_t y2, std::int64_t x1,
                      std::int64_t x2, std::uint8_t colour) {
  if (x1 > x2 || y1 > y2) return;
  if (static_cast<std::uint64_t>(y2) >= rt.screen.row_changed.size() ||
      static_cast<std::uint64_t>(y2) >= rt.screen.row_one_colour.size()) {
    // Row records shorter than the screen (a runtime set up by hand): fill without them.
    for (std::int64_t y = y1; y <= y2; ++y) fill_span(rt, y, x1, x2, colour);
    mark_rows_changed(rt, static_cast<std::int32_t>(y1), static_cast<std::int32_t>(y2), x1, x2);
    return;
  }
  const bool whole_row = x1 == 0 && x2 == std::int64_t{rt.screen.width} - 1;
  const std::int16_t after = whole_row ? std::int16_t{colour} : kNoOneColour;
  const std::int16_t* const colours = rt.screen.row_one_colour.data();
  std::int64_t run_first = -1;  // the first row of the run being written; -1: none
  const auto end_run = [&](std::int64_t next) {
    if (run_first < 0) return;
    mark_rows_changed(rt, static_cast<std::int32_t>(run_first), static_cast<std::int32_t>(next - 1),
                      x1, x2, after);
    run_first = -1;
  };
  // Four rows' colours at a time while they all hold the colour already (the main loop's
  // wipe of an already clear work area, 460 rows every frame).
  std::uint64_t four = 0;
  for (int i = 0; i < 4; ++i) four = four << 16 | static_cast<std::uint16_t>(colour);
  for (std::int64_t y = y1; y <= y2; ++y) {
    for (std::uint64_t next_four; y + 3 <= y2; y += 4) {
      std::memcpy(&next_four, colours + y, sizeof next_four);
      if (next_four != four) break;
      end_run(y);
    }
    if (y > y2) break;
    if (colours[static_cast<std::size_t>(y)] == colour) {
      end_run(y);
      continue;
    }
    fill_span(rt, y, x1, x2, colour);
    if (run_first < 0) run_first = y;
  }
  end_run(y2 + 1);
}

}  // namespace fp
