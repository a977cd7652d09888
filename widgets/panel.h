// The drawing area of every dialog widget: a view with fill 0 and a frame, and a
// screen-oriented logical window (0, 0)-(w - 1, h - 1) over it.
#pragma once

#include <cstdint>

namespace fp {

void open_panel(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h,
                std::int32_t frame_colour);
void close_panel();  // reset_window, then reset_view

}  // namespace fp
