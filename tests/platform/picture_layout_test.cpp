#include "platform/present/picture_layout.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

TEST(FittingScale, LargestWholeFactorThatFitsBothWays) {
  struct Case {
    std::int32_t room_w, room_h, scale;
  };
  const Case cases[] = {
      {640, 480, 1},   {1279, 960, 1},
      {1280, 959, 1},  {1280, 960, 2},
      {1920, 1080, 2}, {2560, 1600, 3},
      {3840, 2160, 4}, {3840, 2100, 4},
      {1920, 1440, 3}, {639, 480, 0},
      {640, 479, 0},   {0, 0, 0},
      {-640, 480, 0},  {100000, 100000, kMaxPictureScale},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitting_scale(640, 480, c.room_w, c.room_h), c.scale) << c.room_w << "x" << c.room_h;
  EXPECT_EQ(fitting_scale(0, 480, 1920, 1080), 0);
}

TEST(CentredLayout, CentresOrKeepsTheTopLeftWhenTooSmall) {
  struct Case {
    std::int32_t scale, drawable_w, drawable_h, x, y, result_scale;
  };
  const Case cases[] = {
      {2, 1920, 1080, 320, 60, 2},  // full screen at 2x on a 1080p display
      {1, 640, 480, 0, 0, 1},      {3, 1920, 1440, 0, 0, 3},
      {1, 641, 483, 0, 1, 1},   // odd spare pixels: the extra one goes right and below
      {2, 1000, 900, 0, 0, 2},  // larger than the drawable: clipped, never negative
      {0, 640, 480, 0, 0, 1},      {99, 100000, 100000, 50000 - 2560, 50000 - 1920, 8},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = centred_layout(640, 480, c.scale, c.drawable_w, c.drawable_h);
    EXPECT_EQ(layout.scale, c.result_scale) << c.scale << " in " << c.drawable_w;
    EXPECT_EQ(layout.x, c.x) << c.scale << " in " << c.drawable_w;
    EXPECT_EQ(layout.y, c.y) << c.scale << " in " << c.drawable_w;
    EXPECT_EQ(layout.density, 1);
  }
}

TEST(ScreenPoint, WindowPixelsFallOnTheScreenPixelTheyShow) {
  struct Case {
    PictureLayout layout;
    std::int32_t x, y;
    bool on_picture;
    std::int32_t sx, sy;
  };
  const PictureLayout one{};
  const PictureLayout two{2, 0, 0, 1};
  const PictureLayout framed{2, 320, 60, 1};  // full screen on 1920 x 1080
  const PictureLayout dense{3, 0, 0, 2};      // pointer units of 2 x 2 pixels
  const Case cases[] = {
      {one, 0, 0, true, 0, 0},
      {one, 639, 479, true, 639, 479},
      {one, 640, 0, false, 0, 0},
      {one, -1, 5, false, 0, 0},
      {two, 143, 39, true, 71, 19},  // the toolbar's last column of button 1 ...
      {two, 144, 39, true, 72, 19},  // ... and the first of button 2
      {two, 1279, 959, true, 639, 479},
      {two, 1280, 959, false, 0, 0},
      {two, 1279, 960, false, 0, 0},
      {framed, 319, 100, false, 0, 0},  // the border left of the picture
      {framed, 320, 60, true, 0, 0},
      {framed, 321, 61, true, 0, 0},
      {framed, 322, 59, false, 0, 0},  // the border above: -1 must not divide to 0
      {framed, 1599, 1019, true, 639, 479},
      {framed, 1600, 1019, false, 0, 0},
      {framed, 1599, 1020, false, 0, 0},
      {dense, 2, 1, true, 1, 0},  // window pixels (4, 2)
      {dense, 959, 719, true, 639, 479},
      {dense, 960, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ScreenPoint> at = screen_point(c.layout, 640, 480, c.x, c.y);
    ASSERT_EQ(at.has_value(), c.on_picture) << c.x << "," << c.y << " at scale " << c.layout.scale;
    if (at) {
      EXPECT_EQ(at->x, c.sx) << c.x << "," << c.y << " at scale " << c.layout.scale;
      EXPECT_EQ(at->y, c.sy) << c.x << "," << c.y << " at scale " << c.layout.scale;
    }
  }
}

}  // namespace
}  // namespace fp
