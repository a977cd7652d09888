#include "widgets/list_box.h"

#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/panel.h"
#include "widgets/screen_rect.h"
#include "widgets/scroll_bar.h"

namespace fp {

namespace {
constexpr std::int32_t kRowHeight = 16;
constexpr std::int32_t kBarWidth = 20;
}  // namespace

std::string list_box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::int32_t ox, std::int32_t oy, std::span<const std::string> names,
                     std::int32_t count, std::int32_t& first, std::int32_t* lit) {
  const std::int64_t left = std::int64_t{ox} + x;
  const std::int64_t top = std::int64_t{oy} + y;
  std::int32_t rows = h / kRowHeight;  // toward zero
  if (count < rows) rows = count;

  // The bar sees first as handed in; only then is it moved and pulled into range.
  const std::int32_t step =
      scroll_bar(x + w - kBarWidth, y, kBarWidth, h, ox, oy, rows, count, first);
  std::int64_t moved = std::int64_t{first} + step;
  if (moved < 0) moved = 0;
  if (moved > std::int64_t{count} - rows) moved = std::int64_t{count} - rows;
  first = static_cast<std::int32_t>(moved);

  // Drawn after the bar: this clear covers the bar's left frame line and this frame's right
  // side falls on the bar's empty first column, leaving one dividing line.
  open_panel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), w - kBarWidth, h,
             colour::light_grey);
  const MouseState mouse = get_mouse();
  std::string result;
  if (lit != nullptr) *lit = -1;

  for (std::int32_t r = 0; r < rows; ++r) {
    const std::string& name = names[static_cast<std::size_t>(first) + r];
    // Exact 16-pixel screen bands; the text itself goes through the panel's scale.
    const std::int64_t band_top = top + std::int64_t{kRowHeight} * r + 2;
    const ScreenRect band{left + 2, band_top, std::int64_t{w} - kBarWidth - 2, kRowHeight};
    const bool hovered = band.contains(mouse.x, mouse.y);
    if (hovered && (mouse.buttons & kLeftButton) != 0) result = name;
    if (hovered && lit != nullptr) *lit = first + r;
    draw_text(2, kRowHeight * r + 2, name, hovered ? colour::light_cyan : colour::light_grey);
  }
  return result;
}

}  // namespace fp
