/*
 * Lays out a row of buttons, paints them and reports clicks. add_button must run in ascending
 * order, since each x comes from the finished box of the left neighbour. After that poll_buttons
 * runs once a frame, testing the buttons against one pointer sample.
 */
#include "app/toolbar.h"

#include <optional>

#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/screen_rect.h"

namespace fp {

void add_button(std::span<Button> toolbar, std::int32_t i, const std::string& caption,
                std::int32_t text_height) {
  if (i < 1 || static_cast<std::size_t>(i) > toolbar.size()) return;
  Button& button = toolbar[static_cast<std::size_t>(i - 1)];
  button.caption = caption;
  if (i == 1) {
    button.x = 0;
  } else {
    const Button& left = toolbar[static_cast<std::size_t>(i - 2)];
    button.x = left.x + left.w;  // the first column right of the neighbour
  }
  button.y = 0;
  // Counts bytes, so captions need one byte per character: 7 characters give 8 * 7 + 16 = 72, and
  // the next button starts at x 72.
  button.w = 8 * static_cast<std::int32_t>(caption.size()) + 16;  // 8 pixels either side
  button.h = text_height + 4;
}

void draw_button_face(const DrawingArea& area, const DrawingKey& key) {
  // The corners are inclusive, hence the - 1: a button 72 wide at x 0 fills columns 0 to 71.
  draw_line(area.x, area.y, area.x + area.w - 1, area.y + area.h - 1,
            static_cast<std::int32_t>(key.value), LineType::filled_box, kSolid, false);
  draw_text(area.x + 8, area.y + 2, std::string(key.text), std::nullopt);
}

std::int32_t draw_button(const Button& button, std::int32_t mx, std::int32_t my, std::int32_t mb) {
  const bool over = ScreenRect{button.x, button.y, button.w, button.h}.contains(mx, my);
  const std::int32_t fill = over ? colour::cyan : colour::black;
  // Tests the button's state, not a fresh press: holding it down gives 1 on every call.
  const std::int32_t result = over && (mb & kLeftButton) != 0 ? 1 : 0;
  // Left out while the screen still shows it (the pointer elsewhere, nothing drawn over it).
  draw_unless_shown({button.x, button.y, button.w, button.h}, {fill, button.caption},
                    draw_button_face);
  return result;
}

std::int32_t poll_buttons(std::span<const Button> toolbar, std::int32_t count, std::int32_t mx,
                          std::int32_t my, std::int32_t mb) {
  std::int32_t result = -1;
  for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) <= toolbar.size(); ++i) {
    // Every button is drawn; the highest-numbered click wins.
    if (draw_button(toolbar[static_cast<std::size_t>(i - 1)], mx, my, mb) == 1) result = i;
  }
  return result;
}

}  // namespace fp
