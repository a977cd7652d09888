// Where the screen's picture sits in a window's pixels: a whole scale factor, a top-left
// offset (black borders around it in full screen), and the way back from a window pixel to
// the screen pixel under it. Pure arithmetic, shared by the window back-end and its tests.
#pragma once

#include <cstdint>
#include <optional>

namespace fp {

// The largest factor a screen pixel may be shown at (each as an 8 x 8 block).
inline constexpr std::int32_t kMaxPictureScale = 8;

struct PictureLayout {
  std::int32_t scale = 1;  // each screen pixel is a scale x scale block of window pixels
  std::int32_t x = 0;      // the picture's top-left window pixel, never negative
  std::int32_t y = 0;
  // Window pixels per unit of the pointer's coordinates: a high-density desktop reports the
  // pointer in units of density x density pixels (SDL's window size against its drawable).
  std::int32_t density = 1;
};

// The largest factor from 1 to kMaxPictureScale at which a width x height screen fits into
// room_width x room_height pixels; 0 when not even 1 fits.
std::int32_t fitting_scale(std::int32_t width, std::int32_t height, std::int32_t room_width,
                           std::int32_t room_height);

// The picture of a width x height screen at the given factor, centred in a drawable of
// drawable_width x drawable_height pixels (at the top-left corner where it does not fit).
PictureLayout centred_layout(std::int32_t width, std::int32_t height, std::int32_t scale,
                             std::int32_t drawable_width, std::int32_t drawable_height);

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The screen pixel under the pointer at (x, y) in pointer units: window pixel (px, py) shows
// screen pixel ((px - layout.x) div scale, (py - layout.y) div scale). None on the borders
// and outside the width x height picture.
std::optional<ScreenPoint> screen_point(const PictureLayout& layout, std::int32_t width,
                                        std::int32_t height, std::int32_t x, std::int32_t y);

}  // namespace fp
