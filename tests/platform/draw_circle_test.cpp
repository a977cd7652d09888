/*
 * Checks which pixels draw_circle lights for discs, outlines, ellipses, pies and arcs, on the
 * fresh 640 x 480 screen that the fixture opens before each test. Small figures are compared as
 * whole pictures around one centre pixel. A large disc is then drawn through a view and a window,
 * where scaling and clipping both count. The last test passes radii of 1e12 and NaN and samples a
 * few pixels.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "platform/draw/draw.h"
#include "platform/draw/view.h"
#include "tests/platform/drawing_fixture.h"

namespace fp::testing {
namespace {

using DrawCircleTest = DrawingTest;
using Picture = std::vector<std::string>;

// As floats both constants are slightly too large: kHalfPi is about 1.5707964 instead of
// 1.5707963. The arc that starts at kHalfPi must still hold the pixel straight above the centre.
constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);
constexpr float kPi = static_cast<float>(std::numbers::pi);

struct CircleCase {
  const char* name;
  double radius;
  double aspect;
  float start;
  float end;
  bool filled;
  Picture expected;  // columns 6-14 and rows 6-14: dx and dy -4..4 around the centre (10, 10)
};

TEST_F(DrawCircleTest, FiguresAroundTheCentrePixel) {
  // Rows follow from k^2 + dy^2 <= r^2: for radius 3 at dy 2, k^2 <= 5, so k reaches 2 and the row
  // is 5 pixels wide. Angles run counter-clockwise from the right, both edge rays belong to the
  // figure, and a start greater than the end wraps through 0.
  const CircleCase cases[] = {
      {"disc",
       3,
       1.0,
       0,
       kFullCircle,
       true,
       {"000000000", "0000c0000", "00ccccc00", "00ccccc00", "0ccccccc0", "00ccccc00", "00ccccc00",
        "0000c0000", "000000000"}},
      {"circle: the boundary of the disc",
       4,
       1.0,
       0,
       kFullCircle,
       false,
       {"0000c0000", "00cc0cc00", "0c00000c0", "0c00000c0", "c0000000c", "0c00000c0", "0c00000c0",
        "00cc0cc00", "0000c0000"}},
      {"ellipse: ry = rx * aspect",
       4,
       0.5,
       0,
       kFullCircle,
       true,
       {"000000000", "000000000", "0000c0000", "0ccccccc0", "ccccccccc", "0ccccccc0", "0000c0000",
        "000000000", "000000000"}},
      {"pie from 0 to pi / 2: up and right",
       3,
       1.0,
       0,
       kHalfPi,
       true,
       {"000000000", "0000c0000", "0000ccc00", "0000ccc00", "0000cccc0", "000000000", "000000000",
        "000000000", "000000000"}},
      {"arc from pi / 2 to pi",
       4,
       1.0,
       kHalfPi,
       kPi,
       false,
       {"0000c0000", "00cc00000", "0c0000000", "0c0000000", "c00000000", "000000000", "000000000",
        "000000000", "000000000"}},
      {"pie through angle 0",
       3,
       1.0,
       3 * kHalfPi,
       kHalfPi,
       true,
       {"000000000", "0000c0000", "0000ccc00", "0000ccc00", "0000cccc0", "0000ccc00", "0000ccc00",
        "0000c0000", "000000000"}},
  };
  for (const CircleCase& c : cases) {
    fill_screen(0);
    draw_circle(10, 10, c.radius, 12, c.aspect, c.start, c.end, c.filled);
    EXPECT_EQ(region(6, 6, 14, 14), c.expected) << c.name;
  }
}

// The file dialog's disc: centre (599, 0) of its 600 x 400 panel at (20, 60), radius 70.
TEST_F(DrawCircleTest, DialogDiscShowsItsLowerLeftQuarterInsideThePanel) {
  fill_screen(3);
  set_view(20, 60, 619, 459, 0, 7);
  // The panel's 600 columns span window units 0 to 599, so x = 599 lands on 20 + 600 = 620, one
  // column past the panel. The view cuts that column off, which is why the frame's 7 survives
  // there.
  set_window(0, 0, 599, 399, true);
  draw_circle(599, 0, 70, 12, 1.0, 0, kFullCircle, true);
  // Centre pixel (620, 60), radius 70 * 600 / 599 = 70.117: row 60 reaches column 550.
  EXPECT_EQ(region(548, 59, 621, 59)[0], std::string(73, '7') + "3");
  EXPECT_EQ(region(548, 60, 621, 60)[0], "00" + std::string(70, 'c') + "73");
  // Row 130 (dy 70): k^2 <= 70.117^2 - 70^2 = 16.4, so columns 616-619.
  EXPECT_EQ(region(612, 130, 621, 130)[0], "0000cccc73");
  EXPECT_EQ(region(612, 131, 621, 131)[0], "0000000073");
  // Nothing outside the panel changed but its frame.
  for (std::int32_t y = 0; y < 480; ++y) {
    for (std::int32_t x = 0; x < 640; ++x) {
      const bool panel = x >= 20 && x <= 619 && y >= 60 && y <= 459;
      const bool frame = !panel && x >= 19 && x <= 620 && y >= 59 && y <= 460;
      if (!panel) {
        ASSERT_EQ(pixel(x, y), frame ? 7 : 3) << x << "," << y;
      }
    }
  }
}

TEST_F(DrawCircleTest, HugeAndInvalidRadiiStayBounded) {
  draw_circle(320, 240, 1e12, 5, 1.0, 0, kFullCircle, true);
  EXPECT_EQ(pixel(0, 0), 5);
  EXPECT_EQ(pixel(639, 479), 5);
  // Colour 6 must not show up at the sampled pixels: a NaN radius leaves them alone, and so does
  // the outline.
  draw_circle(320, 240, std::numeric_limits<double>::quiet_NaN(), 6, 1.0, 0, kFullCircle, true);
  draw_circle(320, 240, 1e12, 6, 1.0, 0, kFullCircle, false);  // the boundary is off-screen
  EXPECT_EQ(pixel(320, 240), 5);
  EXPECT_EQ(pixel(0, 0), 5);
}

}  // namespace
}  // namespace fp::testing
