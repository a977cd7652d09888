#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/draw/clip_rect.h"
#include "platform/draw/draw.h"
#include "platform/draw/drawing_parts.h"
#include "platform/draw/view.h"

namespace fp {

namespace {

// Far beyond any screen; keeps the squared radii finite and the row loops short.
constexpr double kRadiusLimit = 268435456.0;
constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kAngleAllowance = 1e-6;  // well above a float's error near 2 pi

// The figure is the set of pixels (cx + dx, cy + dy) with (dx / rx)^2 + (dy / ry)^2 <= 1, the
// centre being the mapped centre pixel. In each row that set is one run of pixels
// cx - k .. cx + k; half_width gives k (-1 when the row holds none). The outline is the
// boundary of the same set: its pixels with a 4-neighbour outside it.
struct Ellipse {
  double rx = 0;
  double ry = 0;

  std::int64_t rows() const { return static_cast<std::int64_t>(std::floor(ry)); }

  bool inside(std::int64_t k, std::int64_t dy) const {
    const double kk = static_cast<double>(k) * static_cast<double>(k);
    const double yy = static_cast<double>(dy) * static_cast<double>(dy);
    return kk * ry * ry + yy * rx * rx <= rx * rx * ry * ry;  // exact for integer radii
  }

  std::int64_t half_width(std::int64_t dy) const {
    if (std::llabs(dy) > rows()) return -1;
    if (ry == 0) return static_cast<std::int64_t>(std::floor(rx));  // one row: dy is 0
    if (rx == 0) return 0;
    const double t = static_cast<double>(dy) / ry;
    auto k = static_cast<std::int64_t>(std::floor(rx * std::sqrt(std::max(0.0, 1 - t * t))));
    // The square root may be off by an ulp: settle on the exact boundary.
    while (inside(k + 1, dy)) ++k;
    while (k > 0 && !inside(k, dy)) --k;
    return k;
  }
};

// Angles counter-clockwise from start to end, 0 pointing right and y up on the screen. Both
// are taken modulo a full turn; a span of a full turn or more covers every angle.
struct ArcRange {
  bool all = true;
  double start = 0;
  double end = 0;

  ArcRange() = default;  // the whole figure

  static double normalise(double a) {
    a = std::fmod(a, kTurn);
    return a < 0 ? a + kTurn : a;
  }

  ArcRange(float from, float to) {
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    if (std::abs(static_cast<double>(to) - from) >= kTurn) return;
    all = false;
    start = normalise(from);
    end = normalise(to);
  }

  bool covers(std::int64_t dx, std::int64_t dy) const {
    if (all || (dx == 0 && dy == 0)) return true;
    const double a = normalise(std::atan2(-static_cast<double>(dy), static_cast<double>(dx)));
    // The angles come in single precision: float(pi / 2) lies just past the upward axis,
    // which must still belong to an arc that starts there.
    const double lo = start - kAngleAllowance;
    const double hi = end + kAngleAllowance;
    if (start <= end) return a >= lo && a <= hi;
    return a >= lo || a <= hi;  // through angle 0
  }
};

}  // namespace

namespace {

// draw_circle with the frame lock held.
void draw_circle_held(DrawingParts& rt, double x, double y, double radius, std::int32_t colour,
                      double aspect, float start, float end, bool filled) {
  if (!rt.screen.open) return;
  const PixelPoint centre = map_point_held(rt, x, y);
  const double rx = std::abs(radius * window_scale_x());
  const double ry = std::abs(rx * aspect);
  if (std::isnan(rx) || std::isnan(ry)) return;
  const Ellipse shape{std::min(rx, kRadiusLimit), std::min(ry, kRadiusLimit)};
  const bool whole = start == 0.0f && end == kFullCircle;
  const ArcRange arc = whole ? ArcRange() : ArcRange(start, end);
  const std::uint8_t c = static_cast<std::uint8_t>(colour & 0xFF);
  const ClipRect clip = clip_rect(rt);
  if (clip.empty()) return;

  const std::int64_t cx = centre.x;
  const std::int64_t cy = centre.y;
  const std::int64_t dy_first = std::max(-shape.rows(), clip.y1 - cy);
  const std::int64_t dy_last = std::min(shape.rows(), clip.y2 - cy);
  if (dy_first > dy_last) return;

  // Paints the pixels dx in lo..hi of row dy that lie in the clip rectangle and the arc.
  auto paint = [&](std::int64_t dy, std::int64_t lo, std::int64_t hi) {
    const std::int64_t from = std::max(cx + lo, clip.x1);
    const std::int64_t to = std::min(cx + hi, clip.x2);
    if (arc.all) {
      fill_span(rt, cy + dy, from, to, c);
      return;
    }
    for (std::int64_t px = from; px <= to; ++px) {
      if (arc.covers(px - cx, dy)) pixel_at(rt, px, cy + dy) = c;
    }
  };

  for (std::int64_t dy = dy_first; dy <= dy_last; ++dy) {
    const std::int64_t k = shape.half_width(dy);
    if (k < 0) continue;
    if (filled) {
      paint(dy, -k, k);
      continue;
    }
    // Pixels further out than the narrower neighbouring row reaches are on the boundary.
    const std::int64_t inner = std::min(shape.half_width(dy - 1), shape.half_width(dy + 1));
    const std::int64_t lo = std::max<std::int64_t>(0, std::min(k, inner + 1));
    paint(dy, -k, -lo);
    paint(dy, lo, k);
  }
  mark_rows_changed(rt, static_cast<std::int32_t>(cy + dy_first),
                    static_cast<std::int32_t>(cy + dy_last));
}

}  // namespace

void draw_circle(double x, double y, double radius, std::int32_t colour, double aspect, float start,
                 float end, bool filled) {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt,
                  [&] { draw_circle_held(rt, x, y, radius, colour, aspect, start, end, filled); });
}

}  // namespace fp
