#include "widgets/scroll_bar.h"

#include <cmath>

#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/panel.h"
#include "widgets/screen_rect.h"

namespace fp {

namespace {

constexpr std::int32_t kArrowBox = 20;  // height of each arrow button's band

struct Colours {
  std::int32_t up_frame = colour::light_grey;
  std::int32_t up_arrow = colour::light_grey;
  std::int32_t thumb_fill = colour::blue;
  std::int32_t thumb_frame = colour::light_grey;
  std::int32_t down_frame = colour::light_grey;
  std::int32_t down_arrow = colour::light_grey;
};

// numerator / total rounded to nearest, exact halves to even (nearbyint under the default
// rounding mode; std::round would take halves away from zero). 64-bit products cannot overflow
// for 32-bit inputs, and the result stays 64-bit so no value is ever out of range.
std::int64_t thumb_units(std::int64_t numerator, std::int32_t total) {
  return static_cast<std::int64_t>(
      std::nearbyint(static_cast<double>(numerator) / static_cast<double>(total)));
}

}  // namespace

std::int32_t scroll_bar(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        std::int32_t ox, std::int32_t oy, std::int32_t visible, std::int32_t total,
                        std::int32_t first) {
  const std::int64_t left = std::int64_t{ox} + x;
  const std::int64_t top = std::int64_t{oy} + y;
  const std::int64_t track = std::int64_t{h} - 2 * kArrowBox;

  // An empty list (total 0) has nothing to scroll: no thumb is drawn and no thumb band is
  // tested, so the track stays clear. The arrows behave as always.
  const bool has_thumb = total != 0;
  const std::int64_t tl = has_thumb ? thumb_units(track * visible, total) : 0;
  const std::int64_t tp = has_thumb ? thumb_units(track * first, total) : 0;

  open_panel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), w, h,
             colour::light_grey);
  const MouseState mouse = get_mouse();
  const bool pressed = (mouse.buttons & kLeftButton) != 0;

  std::int32_t result = 0;
  Colours c;
  // Bands are screen pixels, inclusive, all tested: in a bar shorter than 40 they overlap and
  // the later one wins the result.
  const auto in_band = [&](std::int64_t row1, std::int64_t row2) {
    return ScreenRect{left, row1, w, row2 - row1 + 1}.contains(mouse.x, mouse.y);
  };
  if (in_band(top, top + kArrowBox - 1)) {
    c.up_frame = colour::light_cyan;
    c.up_arrow = colour::white;
    if (pressed) {
      c.up_frame = colour::light_red;
      result = -1;
    }
  }
  if (has_thumb && in_band(top + tp + kArrowBox, top + tp + tl + kArrowBox - 1)) {
    c.thumb_fill = colour::light_blue;
    c.thumb_frame = pressed ? colour::red : colour::light_cyan;
  }
  if (in_band(top + h - kArrowBox, top + h - 1)) {
    c.down_frame = colour::light_cyan;
    c.down_arrow = colour::white;
    if (pressed) {
      c.down_frame = colour::light_red;
      result = 1;
    }
  }

  const double bottom = h;
  const double thumb_top = static_cast<double>(tp);
  const double thumb_end = static_cast<double>(tp + tl);
  draw_line(1, 0, 18, 19, c.up_frame, LineType::box, kSolid, false);
  draw_line(4, 15, 9, 5, c.up_arrow, LineType::line, kSolid, false);
  draw_line(14, 15, 9, 5, c.up_arrow, LineType::line, kSolid, false);
  if (has_thumb) {
    draw_line(1, thumb_top + 20, 18, thumb_end + 19, c.thumb_fill, LineType::filled_box, kSolid,
              false);
    draw_line(3, thumb_top + 22, 16, thumb_end + 17, c.thumb_frame, LineType::box, kSolid, false);
  }
  // h - 2, not h - 1: through the panel's scale h - 2 is already the bar's last pixel row.
  draw_line(1, bottom - 20, 18, bottom - 2, c.down_frame, LineType::box, kSolid, false);
  draw_line(4, bottom - 15, 9, bottom - 5, c.down_arrow, LineType::line, kSolid, false);
  draw_line(14, bottom - 15, 9, bottom - 5, c.down_arrow, LineType::line, kSolid, false);
  return result;
}

}  // namespace fp
