/*
 * Sizes and centres the screen's picture in a window by whole factors, then maps pointer positions
 * back through the same PictureLayout; the functions keep no state between calls.
 */
#include "platform/present/picture_layout.h"

#include <algorithm>

namespace fp {

std::int32_t fitting_scale(std::int32_t width, std::int32_t height, std::int32_t room_width,
                           std::int32_t room_height) {
  if (width <= 0 || height <= 0 || room_width <= 0 || room_height <= 0) return 0;
  // Rounds down, and the tighter side decides: 320 x 200 in 1000 x 500 gives min(3, 2) = 2.
  const std::int32_t fit = std::min(room_width / width, room_height / height);
  return std::min(fit, kMaxPictureScale);
}

PictureLayout centred_layout(std::int32_t width, std::int32_t height, std::int32_t scale,
                             std::int32_t drawable_width, std::int32_t drawable_height) {
  // density stays 1 here; a caller whose pointer units differ must set it before screen_point.
  PictureLayout layout;
  layout.scale = std::clamp(scale, 1, kMaxPictureScale);
  // 64-bit: width x scale stays exact whatever the sizes.
  const std::int64_t spare_x = std::int64_t{drawable_width} - std::int64_t{width} * layout.scale;
  const std::int64_t spare_y = std::int64_t{drawable_height} - std::int64_t{height} * layout.scale;
  // Negative spare becomes 0; an odd spare leaves its extra pixel on the right: 5 gives x = 2.
  layout.x = static_cast<std::int32_t>(std::max<std::int64_t>(spare_x / 2, 0));
  layout.y = static_cast<std::int32_t>(std::max<std::int64_t>(spare_y / 2, 0));
  return layout;
}

std::optional<ScreenPoint> screen_point(const PictureLayout& layout, std::int32_t width,
                                        std::int32_t height, std::int32_t x, std::int32_t y) {
  const std::int64_t density = std::max(layout.density, 1);
  const std::int64_t scale = std::max(layout.scale, 1);
  const std::int64_t px = std::int64_t{x} * density - layout.x;
  const std::int64_t py = std::int64_t{y} * density - layout.y;
  // Tested before dividing: division truncates toward zero, which would fold -1 into 0.
  if (px < 0 || py < 0) return std::nullopt;
  const std::int64_t sx = px / scale;
  const std::int64_t sy = py / scale;
  // At scale 2 and width 320, px 639 is column 319 and px 640 is outside.
  if (sx >= width || sy >= height) return std::nullopt;
  return ScreenPoint{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
}

}  // namespace fp
