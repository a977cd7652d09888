#include "widgets/panel.h"

#include <algorithm>
#include <cstdint>

#include "platform/draw/colour.h"
#include "platform/platform.h"

namespace fp {

void open_panel(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h,
                std::int32_t frame_colour) {
  // The view clears the rectangle and frames it one pixel outside; the window then makes
  // (0, 0)-(w - 1, h - 1) its logical extent, so logical w - 1 lands one pixel past the panel.
  // The far corner in 64 bits, held to the 32-bit range: a panel near the end of the range
  // stays off the screen instead of wrapping round onto it.
  const auto far = [](std::int32_t from, std::int32_t size) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{from} + size - 1, INT32_MIN, INT32_MAX));
  };
  set_view(left, top, far(left, w), far(top, h), colour::black, frame_colour);
  set_window(0, 0, static_cast<double>(std::int64_t{w} - 1),
             static_cast<double>(std::int64_t{h} - 1), true);
}

void close_panel() {
  reset_window();
  reset_view();
}

}  // namespace fp
