#include "widgets/push_button.h"

#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/panel.h"
#include "widgets/screen_rect.h"

namespace fp {

namespace {
constexpr std::int32_t kButtonHeight = 16;
}  // namespace

std::int32_t push_button(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t ox,
                         std::int32_t oy, const std::string& caption) {
  const std::int64_t left = std::int64_t{ox} + x;
  const std::int64_t top = std::int64_t{oy} + y;
  const MouseState mouse = get_mouse();

  // Only the inside counts; the frame drawn one pixel outside does not. A pointer the runtime
  // cannot report (-1, -1) fails this test, so the -1 buttons value never clicks.
  const bool hovered = ScreenRect{left, top, w, kButtonHeight}.contains(mouse.x, mouse.y);
  const std::int32_t result = hovered && (mouse.buttons & kLeftButton) != 0 ? 1 : 0;

  open_panel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), w, kButtonHeight,
             hovered ? colour::light_cyan : colour::light_grey);
  draw_text(2, 2, caption, std::nullopt);
  return result;
}

}  // namespace fp
