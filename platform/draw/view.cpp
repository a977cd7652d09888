#include "platform/draw/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/draw/clip_rect.h"
#include "platform/draw/drawing_parts.h"

namespace fp {

namespace {

// Mapped pixels are kept within +-2^28: far off any screen, yet sums and differences of two
// of them (line slopes, box sizes) stay exact in 64-bit integer arithmetic.
constexpr double kPixelLimit = 268435456.0;

std::int32_t to_pixel(double value) {
  if (!(value >= -kPixelLimit)) return static_cast<std::int32_t>(-kPixelLimit);  // also NaN
  if (value > kPixelLimit) return static_cast<std::int32_t>(kPixelLimit);
  return static_cast<std::int32_t>(value);
}

std::uint8_t low_byte(std::int32_t colour) {
  return static_cast<std::uint8_t>(colour & 0xFF);
}

// The origin and size a drawing coordinate is measured against.
struct ViewFrame {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

ViewFrame view_frame(const DrawingParts& rt) {
  if (!rt.draw.view.active)
    return {0, 0, static_cast<double>(rt.screen.width), static_cast<double>(rt.screen.height)};
  return {static_cast<double>(rt.draw.view.left), static_cast<double>(rt.draw.view.top),
          static_cast<double>(rt.draw.view.right) - rt.draw.view.left + 1,
          static_cast<double>(rt.draw.view.bottom) - rt.draw.view.top + 1};
}

}  // namespace

namespace {

// set_view with the frame lock held.
void set_view_held(DrawingParts& rt, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, OptColour fill, OptColour border) {
  if (!rt.screen.open) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const ClipRect screen = screen_clip(rt);
  // A view wholly off-screen still becomes the view: its clip rectangle is empty, so drawing
  // through it shows nothing instead of spilling over the whole screen.
  const ClipRect clip = intersect({x1, y1, x2, y2}, screen);
  rt.draw.view = {true,
                  static_cast<std::int32_t>(clip.x1),
                  static_cast<std::int32_t>(clip.y1),
                  static_cast<std::int32_t>(clip.x2),
                  static_cast<std::int32_t>(clip.y2),
                  x1,
                  y1,
                  x2,
                  y2};

  const bool has_fill = fill && !clip.empty();
  const std::uint8_t fill_colour = has_fill ? low_byte(*fill) : 0;
  bool filled = false;
  if (border) {
    const std::uint8_t c = low_byte(*border);
    const ClipRect outline{std::int64_t{x1} - 1, std::int64_t{y1} - 1, std::int64_t{x2} + 1,
                           std::int64_t{y2} + 1};
    const ClipRect on_screen = intersect(outline, screen);
    if (!on_screen.empty()) {
      for (const std::int64_t y : {outline.y1, outline.y2}) {
        if (y >= screen.y1 && y <= screen.y2) fill_span(rt, y, on_screen.x1, on_screen.x2, c);
      }
      const bool left = outline.x1 >= screen.x1;
      const bool right = outline.x2 <= screen.x2;
      if (left || right) {
        const auto width = static_cast<std::size_t>(rt.screen.width);
        // Both side columns and the fill between them in one pass down the rows, so each row's
        // memory is written while it is at hand: with a fill, its rows (the outline's top and
        // bottom, drawn whole above, lie outside them), else the outline's. Walked by pointer
        // with the offsets in locals (-1: a side cut off), so the loop keeps its values in
        // registers instead of reloading them after each byte store.
        const std::int64_t first = has_fill ? clip.y1 : on_screen.y1;
        const std::int64_t last = has_fill ? clip.y2 : on_screen.y2;
        const std::size_t count = has_fill ? static_cast<std::size_t>(clip.x2 - clip.x1 + 1) : 0;
        const std::ptrdiff_t fill_at = has_fill ? clip.x1 : 0;
        const std::ptrdiff_t left_at = left ? outline.x1 : -1;
        const std::ptrdiff_t right_at = right ? outline.x2 : -1;
        std::uint8_t* row = rt.screen.pixels.data() + static_cast<std::size_t>(first) * width;
        const auto rows = [&](auto fill) {
          for (std::int64_t y = first; y <= last; ++y, row += width) {
            fill(row + fill_at);
            if (left_at >= 0) row[left_at] = c;
            if (right_at >= 0) row[right_at] = c;
          }
        };
        // One loop per width class: a library call a row for a wide panel, inline stores else.
        if (count > 64) {
          rows([&](std::uint8_t* at) { std::memset(at, fill_colour, count); });
        } else if (count > 0) {
          rows([&](std::uint8_t* at) { fill_bytes(at, count, fill_colour); });
        } else {
          rows([](std::uint8_t*) {});
        }
        filled = has_fill;
      }
      // Also forgets any one colour of the filled rows: they hold a side column too.
      mark_rows_changed(rt, static_cast<std::int32_t>(on_screen.y1),
                        static_cast<std::int32_t>(on_screen.y2));
    }
  }
  if (has_fill && !filled) fill_rows(rt, clip.y1, clip.y2, clip.x1, clip.x2, fill_colour);
}

}  // namespace

void set_view(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, OptColour fill,
              OptColour border) {
  if (x1 == kResetView && y1 == kResetView && x2 == kResetView && y2 == kResetView) {
    reset_view();
    return;
  }
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { set_view_held(rt, x1, y1, x2, y2, fill, border); });
}

void reset_view() {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { rt.draw.view = ViewState{}; });
}

void set_window(double x1, double y1, double x2, double y2, bool screen_oriented) {
  if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
    reset_window();
    return;
  }
  // An empty or non-finite extent has no scale: the call is ignored and the old window stays.
  if (x1 == x2 || y1 == y2) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { rt.draw.window = {true, screen_oriented, x1, y1, x2, y2}; });
}

void reset_window() {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { rt.draw.window = WindowState{}; });
}

PixelPoint map_point(double x, double y) {
  DrawingParts& rt = drawing_parts();
  return with_frame_lock(rt, [&] { return map_point_held(rt, x, y); });
}

PixelPoint map_point_held(const DrawingParts& rt, double x, double y) {
  const ViewFrame frame = view_frame(rt);
  const WindowState& win = rt.draw.window;
  if (!win.active) {
    return {to_pixel(frame.x + std::round(x)), to_pixel(frame.y + std::round(y))};
  }
  // Multiply before dividing: w = 20 over (0..19) maps 18 to exactly 360 / 19, not 18 * 1.0526.
  const double px = frame.x + std::round((x - win.x1) * frame.w / (win.x2 - win.x1));
  const double dy = std::round((y - win.y1) * frame.h / (win.y2 - win.y1));
  // Not screen-oriented: the window's y1 lies on the view's bottom row and y grows upward.
  const double py = win.screen_oriented ? frame.y + dy : frame.y + frame.h - 1 - dy;
  return {to_pixel(px), to_pixel(py)};
}

double window_scale_x() {
  DrawingParts& rt = drawing_parts();
  return with_frame_lock(rt, [&] {
    if (!rt.draw.window.active) return 1.0;
    return std::abs(view_frame(rt).w / (rt.draw.window.x2 - rt.draw.window.x1));
  });
}

}  // namespace fp
