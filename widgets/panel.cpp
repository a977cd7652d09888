#include "widgets/panel.h"

#include "platform/colour.h"
#include "platform/platform.h"

namespace fp {

void open_panel(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h,
                std::int32_t frame_colour) {
  // The view clears the rectangle and frames it one pixel outside; the window then makes
  // (0, 0)-(w - 1, h - 1) its logical extent, so logical w - 1 lands one pixel past the panel.
  set_view(left, top, left + w - 1, top + h - 1, colour::black, frame_colour);
  set_window(0, 0, w - 1, h - 1, true);
}

void close_panel() {
  reset_window();
  reset_view();
}

}  // namespace fp
