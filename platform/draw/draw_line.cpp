#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/draw/clip_rect.h"
#include "platform/draw/draw.h"
#include "platform/draw/drawing_parts.h"
#include "platform/draw/view.h"
#include "platform/present/row_span.h"

namespace fp {

namespace {

// Bresenham's line from a to b. Step i along the major axis moves the minor coordinate by
// round(i * minor / major) (halves away from a), so any step can be computed directly: only
// the steps inside the clip rectangle are visited, however far off the ends lie. The style
// bit of step i is bit 15 - i % 16. The rows it paints lie in the clip rectangle, on the
// screen, so they fit rows' 32 bits.
void plot_line(DrawingParts& rt, const ClipRect& clip, std::int64_t ax, std::int64_t ay,
               std::int64_t bx, std::int64_t by, std::uint8_t colour, std::uint16_t style,
               RowSpan& rows) {
  if (clip.empty()) return;
  const std::int64_t dx = bx - ax;
  const std::int64_t dy = by - ay;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major = x_major ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t minor = x_major ? std::llabs(dy) : std::llabs(dx);
  const std::int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t major_start = x_major ? ax : ay;
  const std::int64_t minor_start = x_major ? ay : ax;
  const std::int64_t lo = x_major ? clip.x1 : clip.y1;
  const std::int64_t hi = x_major ? clip.x2 : clip.y2;

  // Steps whose major coordinate lies inside the clip rectangle.
  std::int64_t first = major_step > 0 ? lo - major_start : major_start - hi;
  std::int64_t last = major_step > 0 ? hi - major_start : major_start - lo;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, major);
  if (first > last) return;

  if (minor == 0) {
    // Box edges and straight lines need no division per pixel; a solid row is one memset.
    const std::int64_t minor_lo = x_major ? clip.y1 : clip.x1;
    const std::int64_t minor_hi = x_major ? clip.y2 : clip.x2;
    if (minor_start < minor_lo || minor_start > minor_hi) return;
    const std::int64_t m_first = major_start + major_step * first;
    if (x_major && style == kSolid) {
      const std::int64_t m_last = major_start + major_step * last;
      fill_span(rt, minor_start, std::min(m_first, m_last), std::max(m_first, m_last), colour);
      rows.add(static_cast<std::int32_t>(minor_start));
      return;
    }
    const std::int64_t stride = major_step * (x_major ? 1 : std::int64_t{rt.screen.width});
    const std::int64_t base =
        x_major ? minor_start * rt.screen.width + m_first : m_first * rt.screen.width + minor_start;
    if (style == kSolid) {
      // A solid column (every box's sides): the rows it covers are known without a look at
      // each pixel, and the loop keeps its pointer in a register.
      std::uint8_t* const pixels = rt.screen.pixels.data();
      for (std::int64_t k = 0; k <= last - first; ++k) pixels[base + k * stride] = colour;
      rows.add(static_cast<std::int32_t>(m_first));
      rows.add(static_cast<std::int32_t>(major_start + major_step * last));
      return;
    }
    for (std::int64_t i = first; i <= last; ++i) {
      if (((style >> (15 - i % 16)) & 1) == 0) continue;
      rt.screen.pixels[static_cast<std::size_t>(base + (i - first) * stride)] = colour;
      rows.add(static_cast<std::int32_t>(x_major ? minor_start : major_start + major_step * i));
    }
    return;
  }

  // offset(i) = (2 i minor + major) / (2 major), carried from step to step as quotient and
  // remainder: one division for the first visible step instead of one per pixel. minor <= major,
  // so each step moves the quotient by at most one.
  const std::int64_t denominator = 2 * major;  // major > 0 here: minor != 0
  std::int64_t offset = (2 * first * minor + major) / denominator;
  std::int64_t remainder = (2 * first * minor + major) % denominator;
  for (std::int64_t i = first; i <= last; ++i) {
    if (i > first) {
      remainder += 2 * minor;
      if (remainder >= denominator) {
        remainder -= denominator;
        ++offset;
      }
    }
    if (((style >> (15 - i % 16)) & 1) == 0) continue;
    const std::int64_t m = major_start + major_step * i;
    const std::int64_t n = minor_start + minor_step * offset;
    const std::int64_t x = x_major ? m : n;
    const std::int64_t y = x_major ? n : m;
    if (!clip.contains(x, y)) continue;
    pixel_at(rt, x, y) = colour;
    rows.add(static_cast<std::int32_t>(y));
  }
}

}  // namespace

namespace {

// draw_line with the frame lock held.
void draw_line_held(DrawingParts& rt, double x1, double y1, double x2, double y2,
                    std::int32_t colour, LineType type, std::uint16_t style, bool relative) {
  if (!rt.screen.open) return;
  if (relative) {
    x2 += x1;
    y2 += y1;
  }
  const PixelPoint a = map_point_held(rt, x1, y1);
  const PixelPoint b = map_point_held(rt, x2, y2);
  const std::uint8_t c = static_cast<std::uint8_t>(colour & 0xFF);
  const ClipRect clip = clip_rect(rt);
  RowSpan rows;  // painted by this operation, for the change tracking

  if (type == LineType::line) {
    plot_line(rt, clip, a.x, a.y, b.x, b.y, c, style, rows);
  } else {
    const std::int64_t left = std::min(a.x, b.x);
    const std::int64_t right = std::max(a.x, b.x);
    const std::int64_t top = std::min(a.y, b.y);
    const std::int64_t bottom = std::max(a.y, b.y);
    if (type == LineType::filled_box) {
      // The main loop clears most of the screen with this every frame: one memset per row,
      // and none for a row that already holds the colour alone. It marks its own rows.
      const ClipRect box = intersect({left, top, right, bottom}, clip);
      if (!box.empty()) fill_rows(rt, box.y1, box.y2, box.x1, box.x2, c);
    } else {
      plot_line(rt, clip, left, top, right, top, c, style, rows);
      plot_line(rt, clip, left, bottom, right, bottom, c, style, rows);
      plot_line(rt, clip, left, top, left, bottom, c, style, rows);
      plot_line(rt, clip, right, top, right, bottom, c, style, rows);
    }
  }
  if (!rows.empty()) {
    // Every pixel plotted lies between the two points and inside the clip rectangle.
    mark_rows_changed(rt, rows.first, rows.last,
                      std::max<std::int64_t>(clip.x1, std::min(a.x, b.x)),
                      std::min<std::int64_t>(clip.x2, std::max(a.x, b.x)));
  }
}

}  // namespace

void draw_line(double x1, double y1, double x2, double y2, std::int32_t colour, LineType type,
               std::uint16_t style, bool relative) {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { draw_line_held(rt, x1, y1, x2, y2, colour, type, style, relative); });
}

}  // namespace fp
