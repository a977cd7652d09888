/*
 * Checks draw_line's lines, boxes and filled boxes pixel by pixel, along with its style mask,
 * relative ends, clipping and row marks. Hand-written pictures cover small shapes near the
 * screen's corner and around a view. The random test instead computes the expected screen with a
 * plain step-by-step rule and compares all pixels. Each test starts from the fixture's new screen,
 * and coordinates count from the corner of the current view.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/draw/draw.h"
#include "tests/platform/drawing_fixture.h"

namespace fp::testing {
namespace {

using DrawLineTest = DrawingTest;
using Picture = std::vector<std::string>;

// With relative set, x2 and y2 are offsets from the first end: (2, 1) with (3, 0) ends at (5, 1).
// A clear style bit leaves its pixel as it was: 0xA0F0 begins 1010 0000, so of columns 0-7 only 0
// and 2 are lit.
struct LineCase {
  const char* name;
  double x1, y1, x2, y2;
  LineType type;
  std::uint16_t style;
  bool relative;
  const char* expected;  // columns 0-7 of rows 0-4, rows separated by '/'
};

// Joins the rows into one string so that a case can hold its picture as a single literal. It can
// be a free function because the fixture's region is public and static.
std::string picture(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  std::string joined;
  for (const std::string& row : DrawingTest::region(x1, y1, x2, y2)) {
    joined += (joined.empty() ? "" : "/") + row;
  }
  return joined;
}

TEST_F(DrawLineTest, ShapesOnTheScreen) {
  constexpr LineType kLine = LineType::line;
  // On a slanted line the shorter axis is rounded, with halves going to the larger coordinate:
  // from (0, 0) to (4, 2), column 1 gives y = 0.5 and lights row 1, column 3 gives 1.5 and lights
  // row 2. Box corners may come in either order.
  const LineCase cases[] = {
      {"shallow line", 0, 0, 4, 2, kLine, kSolid, false,
       "10000000/01100000/00011000/00000000/00000000"},
      {"steep line backwards", 1, 4, 2, 0, kLine, kSolid, false,
       "00100000/00100000/00100000/01000000/01000000"},
      {"relative end", 2, 1, 3, 0, kLine, kSolid, true,
       "00000000/00111100/00000000/00000000/00000000"},
      {"style mask bit 15 first", 0, 2, 7, 2, kLine, 0xA0F0, false,
       "00000000/00000000/10100000/00000000/00000000"},
      {"single point", 3, 3, 3, 3, kLine, kSolid, false,
       "00000000/00000000/00000000/00010000/00000000"},
      {"box with reversed corners", 6, 4, 1, 1, LineType::box, kSolid, false,
       "00000000/01111110/01000010/01000010/01111110"},
      {"filled box with a corner off the screen", 5, 3, -2, -2, LineType::filled_box, kSolid, false,
       "11111100/11111100/11111100/11111100/00000000"},
      {"relative filled box", 5, 3, -2, -2, LineType::filled_box, kSolid, true,
       "00000000/00011100/00011100/00011100/00000000"},
  };
  for (const LineCase& c : cases) {
    // Clears the 8 x 5 pixels that are read back; otherwise the previous case would show through
    // where this one draws nothing.
    draw_line(0, 0, 7, 4, 0, LineType::filled_box, kSolid, false);
    draw_line(c.x1, c.y1, c.x2, c.y2, 1, c.type, c.style, c.relative);
    EXPECT_EQ(picture(0, 0, 7, 4), c.expected) << c.name;
  }
}

TEST_F(DrawLineTest, LinesAndBoxesAreClippedToTheView) {
  set_view(10, 10, 19, 19, std::nullopt, std::nullopt);
  // Coordinates are relative to the view's corner; the screen's (5, 5)-(15, 15).
  draw_line(-5, -5, 5, 5, 2, LineType::box, kSolid, false);
  // A line far beyond both sides: only its part inside the view is drawn.
  draw_line(-1e9, 7, 1e9, 7, 4, LineType::line, kSolid, false);
  // The picture starts at column 4, so index 6 is column 10, the view's left edge. Of the box only
  // the right side (column 15) and the bottom (row 15) fall inside the view; the long line shows
  // on row 17 from column 10 to 19.
  EXPECT_EQ(region(4, 4, 20, 20), (Picture{
                                      "00000000000000000",
                                      "00000000000000000",
                                      "00000000000000000",
                                      "00000000000000000",
                                      "00000000000000000",
                                      "00000000000000000",
                                      "00000000000200000",
                                      "00000000000200000",
                                      "00000000000200000",
                                      "00000000000200000",
                                      "00000000000200000",
                                      "00000022222200000",
                                      "00000000000000000",
                                      "00000044444444440",
                                      "00000000000000000",
                                      "00000000000000000",
                                      "00000000000000000",
                                  }));
}

TEST_F(DrawLineTest, FilledBoxCutsColourToEightBitsAndStaysOnScreen) {
  // 0x10C is 256 + 12, so its low 8 bits give colour 12.
  draw_line(600, 470, 1000, 1000, 0x10C, LineType::filled_box, kSolid, false);
  EXPECT_EQ(pixel(600, 470), 12);
  EXPECT_EQ(pixel(639, 479), 12);
  EXPECT_EQ(pixel(599, 479), 0);
  EXPECT_EQ(pixel(0, 471), 0);  // no spill past the right edge into the next row
}

TEST_F(DrawLineTest, MarksTheRowsItDrewOn) {
  // Marks left from before would count as drawn rows in the loop below.
  clear_row_marks();
  draw_line(5, 100, 300, 102, 1, LineType::line, kSolid, false);
  draw_line(5, 300, 7, 310, 1, LineType::filled_box, kSolid, false);
  const auto& marks = screen_pixels().row_changed;
  for (std::int32_t y = 0; y < 480; ++y) {
    const bool drawn = (y >= 100 && y <= 102) || (y >= 300 && y <= 310);
    // The marks must be exact in both directions: a drawn row without one fails, and so does a
    // marked row that was not drawn on. Any nonzero value counts as a mark.
    EXPECT_EQ(marks[static_cast<std::size_t>(y)] != 0, drawn) << "row " << y;
  }
}

TEST_F(DrawLineTest, RandomStraightLinesAndOutlinesMatchThePixelRule) {
  // Horizontal and vertical lines take a faster path than slanted ones: step i from the first
  // end lights its pixel when style bit 15 - i % 16 is set and the view holds it.
  std::mt19937 random(8);
  // The fixed seed gives the same rounds on each run, so the round number in a failure is enough
  // to find the case again.
  for (int round = 0; round < 200; ++round) {
    const std::int32_t vx1 = static_cast<std::int32_t>(random() % 300);
    const std::int32_t vy1 = static_cast<std::int32_t>(random() % 200);
    // The view ends at column 299 + 339 = 638 and row 199 + 279 = 478 at most, so it stays on the
    // screen and the index into expected needs no other check. The ends range from -100 to 399 and
    // often lie outside the view.
    const std::int32_t vx2 = vx1 + static_cast<std::int32_t>(random() % 340);
    const std::int32_t vy2 = vy1 + static_cast<std::int32_t>(random() % 280);
    const auto coordinate = [&] { return static_cast<std::int32_t>(random() % 500) - 100; };
    const std::int32_t ax = coordinate();
    const std::int32_t ay = coordinate();
    std::int32_t bx = coordinate();
    std::int32_t by = coordinate();
    const bool outline = random() % 3 == 0;
    if (!outline && random() % 2) {
      bx = ax;  // vertical
    } else if (!outline) {
      by = ay;  // horizontal
    }
    const std::uint16_t style = random() % 3 == 0 ? kSolid : static_cast<std::uint16_t>(random());
    const auto colour = static_cast<std::uint8_t>(random());
    // The fill has to come before set_view, because fill_screen resets the view. The copy taken
    // next is the background on which the expected pixels are plotted.
    fill_screen(static_cast<std::int32_t>(random() % 256));
    std::vector<std::uint8_t> expected = screen_pixels().pixels;
    const auto plot = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
      // One of the two differences is zero here, so n + 1 unit steps cover the line with both
      // ends; equal ends give a single pixel. Steps outside the view still advance i, so clipping
      // does not shift the style pattern.
      const std::int32_t n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
      for (std::int32_t i = 0; i <= n; ++i) {
        const std::int32_t px = vx1 + x1 + (x2 > x1 ? i : x2 < x1 ? -i : 0);
        const std::int32_t py = vy1 + y1 + (y2 > y1 ? i : y2 < y1 ? -i : 0);
        if ((style >> (15 - i % 16) & 1) && px >= vx1 && px <= vx2 && py >= vy1 && py <= vy2) {
          expected[static_cast<std::size_t>(py) * 640 + static_cast<std::size_t>(px)] = colour;
        }
      }
    };
    if (outline) {
      const std::int32_t l = std::min(ax, bx), r = std::max(ax, bx);
      const std::int32_t t = std::min(ay, by), b = std::max(ay, by);
      // Sides run left to right and top to bottom whatever the order of the corners, and each
      // starts again at style bit 15. A corner is lit when either of its two sides lights it.
      plot(l, t, r, t);
      plot(l, b, r, b);
      plot(l, t, l, b);
      plot(r, t, r, b);
    } else {
      plot(ax, ay, bx, by);
    }
    set_view(vx1, vy1, vx2, vy2, std::nullopt, std::nullopt);
    draw_line(ax, ay, bx, by, colour, outline ? LineType::box : LineType::line, style, false);
    ASSERT_TRUE(screen_pixels().pixels == expected) << "round " << round;
  }
}

}  // namespace
}  // namespace fp::testing
