// The viewport (clip rectangle and origin) and the logical window over it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace fp {

struct DrawingParts;  // platform/draw/drawing_parts.h

inline constexpr std::int32_t kResetView = -32768;

// Corners in either order, clipped to the screen. With a border colour a one-pixel outline is
// drawn on (x1 - 1, y1 - 1)-(x2 + 1, y2 + 1), clipped to the screen; with a fill colour the
// rectangle is cleared to it. All four corners -32768: reset_view. The drawing origin is the
// top-left corner as given, even off the screen; a view wholly off the screen clips
// everything away, so drawing through it shows nothing.
void set_view(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, OptColour fill,
              OptColour border);
// The whole screen is the clip area again, origin (0, 0); draws nothing.
void reset_view();

// Logical coordinates (x1, y1)-(x2, y2) over the view; screen_oriented: y grows downward.
// All four 0: reset_window. A zero (or non-finite) extent along either axis has no scale: the
// call is ignored and the window stays as it was. Not screen-oriented, y1 lies on the view's
// bottom row.
void set_window(double x1, double y1, double x2, double y2, bool screen_oriented);
// Drawing coordinates are view pixels again.
void reset_window();

// Maps a drawing coordinate to a screen pixel: through the logical window (scale
// view_size / (window extent), half away from zero) and the view's origin.
struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
PixelPoint map_point(double x, double y);
// The same, for a drawing operation that holds the frame lock already: it saves a second lock
// for each point.
PixelPoint map_point_held(const DrawingParts& rt, double x, double y);
// The logical-window scale along x (1 without a window): circle radii are multiplied by it.
double window_scale_x();

}  // namespace fp
