#include <gtest/gtest.h>

#include "platform/draw/view.h"
#include "tests/platform/drawing_fixture.h"

namespace fp::testing {
namespace {

using ViewTest = DrawingTest;

// A Panel as the widgets open it: view over (L, T)-(L + w - 1, T + h - 1), window
// (0, 0)-(w - 1, h - 1) screen-oriented.
void open_test_panel(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) {
  set_view(l, t, l + w - 1, t + h - 1, 0, 7);
  set_window(0, 0, w - 1, h - 1, true);
}

struct MapCase {
  std::int32_t l, t, w, h;  // the panel
  double u, v;              // panel coordinates
  std::int32_t x, y;        // the screen pixel
};

TEST_F(ViewTest, PanelCoordinatesMapThroughScaleWOverWMinusOne) {
  const MapCase cases[] = {
      {100, 50, 20, 300, 18, 280, 119, 331},  // last column inside; 280 -> 281
      {100, 50, 20, 300, 14, 298, 115, 349},  // 14 -> 15; 298 -> 299, the last row
      {100, 50, 20, 300, 19, 299, 120, 350},  // w - 1 lands one pixel outside the panel
      {100, 50, 20, 300, 0, 0, 100, 50},
      {20, 60, 600, 400, 599, 0, 620, 60},  // the dialog's disc centre
      {10, 10, 3, 3, 1, -1, 12, 8},         // exact halves 1.5 and -1.5 go away from zero
      {-10, -5, 20, 300, 10, 0, 1, -5},     // off the screen's edge: the origin is not clipped
  };
  for (const MapCase& c : cases) {
    open_test_panel(c.l, c.t, c.w, c.h);
    const PixelPoint p = map_point(c.u, c.v);
    EXPECT_EQ(p.x, c.x) << "panel at " << c.l << "," << c.t << " u " << c.u;
    EXPECT_EQ(p.y, c.y) << "panel at " << c.l << "," << c.t << " v " << c.v;
  }
}

TEST_F(ViewTest, WithoutWindowCoordinatesAreViewPixelsRoundedAwayFromZero) {
  PixelPoint p = map_point(2.5, -2.5);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, -3);
  set_view(30, 40, 50, 60, std::nullopt, std::nullopt);
  p = map_point(2.5, 0.4);
  EXPECT_EQ(p.x, 33);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(window_scale_x(), 1.0);
}

TEST_F(ViewTest, WindowNotScreenOrientedGrowsUpFromTheBottomRow) {
  set_view(100, 50, 119, 349, std::nullopt, std::nullopt);
  set_window(0, 0, 19, 299, false);
  EXPECT_EQ(map_point(0, 0).y, 349);
  EXPECT_EQ(map_point(0, 280).y, 349 - 281);
  EXPECT_EQ(map_point(18, 0).x, 119);
}

TEST_F(ViewTest, DegenerateWindowIsIgnoredAndAllZeroResets) {
  open_test_panel(100, 50, 20, 300);
  set_window(5, 0, 5, 10, true);  // no x extent: would divide by zero
  EXPECT_EQ(map_point(18, 280).x, 119);
  EXPECT_NEAR(window_scale_x(), 20.0 / 19.0, 1e-12);
  set_window(0, 0, 0, 0, true);
  EXPECT_EQ(map_point(18, 280).x, 118);
  EXPECT_EQ(window_scale_x(), 1.0);
}

TEST_F(ViewTest, SetViewFramesClearsAndClips) {
  fill_screen(3);
  set_view(14, 13, 10, 10, 0, 7);  // corners in either order
  EXPECT_EQ(region(8, 8, 16, 15), (std::vector<std::string>{
                                      "333333333",
                                      "377777773",
                                      "370000073",
                                      "370000073",
                                      "370000073",
                                      "370000073",
                                      "377777773",
                                      "333333333",
                                  }));
  // Drawing afterwards is relative to the view's corner and stays inside it.
  draw_line(-5, -5, 100, 100, 12, LineType::filled_box, kSolid, false);
  EXPECT_EQ(region(9, 9, 15, 14), (std::vector<std::string>{
                                      "7777777",
                                      "7ccccc7",
                                      "7ccccc7",
                                      "7ccccc7",
                                      "7ccccc7",
                                      "7777777",
                                  }));
}

TEST_F(ViewTest, OutlineIsClippedAtTheScreenEdgesWithoutWrapping) {
  fill_screen(3);
  set_view(0, 0, 9, 9, 0, 7);
  EXPECT_EQ(region(0, 0, 11, 11)[0], "000000000073");
  EXPECT_EQ(region(0, 0, 11, 11)[10], "777777777773");
  set_view(630, 470, 639, 479, 0, 7);
  EXPECT_EQ(region(628, 468, 639, 479)[1], "377777777777");
  EXPECT_EQ(region(628, 468, 639, 479)[11], "370000000000");
  // The right outline column would be x = 640: it must not spill into the next row's start.
  for (std::int32_t y = 469; y <= 479; ++y) EXPECT_EQ(pixel(0, y), 3) << "row " << y;
  // Outline columns on the screen's first and last columns are drawn.
  set_view(1, 100, 638, 101, 0, 5);
  EXPECT_EQ(pixel(0, 100), 5);
  EXPECT_EQ(pixel(639, 101), 5);
}

TEST_F(ViewTest, ViewWhollyOffScreenDrawsNothing) {
  fill_screen(3);
  set_view(700, 10, 800, 20, 0, 7);
  draw_line(0, 0, 50, 5, 12, LineType::filled_box, kSolid, false);
  draw_text(0, 0, "x", 12);
  for (std::uint8_t p : screen_pixels().pixels) ASSERT_EQ(p, 3);
  // Its origin stays where it was put.
  EXPECT_EQ(map_point(0, 0).x, 700);
}

TEST_F(ViewTest, ResetViewMakesTheWholeScreenDrawableAgain) {
  set_view(100, 100, 110, 110, std::nullopt, std::nullopt);
  set_view(kResetView, kResetView, kResetView, kResetView, 5, 5);  // draws nothing
  EXPECT_EQ(pixel(99, 99), 0);
  draw_line(0, 0, 639, 479, 12, LineType::filled_box, kSolid, false);
  EXPECT_EQ(pixel(0, 0), 12);
  EXPECT_EQ(pixel(639, 479), 12);
}

}  // namespace
}  // namespace fp::testing
