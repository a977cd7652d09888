#include "widgets/scroll_bar.h"

#include "tests/widgets/widget_fixture.h"

namespace fp::test {
namespace {

using ScrollBarTest = WidgetTest;

// The list box's bar in the file dialog: (390, 30) from origin (20, 60), 20 x 300.
constexpr std::int32_t kX = 410;
constexpr std::int32_t kY = 90;

std::int32_t dialog_bar(std::int32_t visible, std::int32_t total, std::int32_t first,
                        std::int32_t h = 300) {
  return scroll_bar(390, 30, 20, h, 20, 60, visible, total, first);
}

TEST_F(ScrollBarTest, ArrowBoxesAndArrowsLandWhereThePanelScaleSendsThem) {
  mouse_away();
  dialog_bar(18, 40, 0);
  // Boxes on columns 1-19; column 0 stays empty for the list's dividing line.
  EXPECT_EQ(rect_mismatch(kX + 1, kY, kX + 19, kY, 7), "");  // up box, rows 0-19
  EXPECT_EQ(rect_mismatch(kX + 1, kY + 19, kX + 19, kY + 19, 7), "");
  EXPECT_EQ(rect_mismatch(kX + 1, kY, kX + 1, kY + 19, 7), "");
  EXPECT_EQ(rect_mismatch(kX + 19, kY, kX + 19, kY + 19, 7), "");
  EXPECT_EQ(rect_mismatch(kX + 1, kY + 281, kX + 19, kY + 281, 7), "");  // down box, rows 281-299
  EXPECT_EQ(rect_mismatch(kX + 1, kY + 299, kX + 19, kY + 299, 7), "");
  EXPECT_EQ(rect_mismatch(kX + 1, kY + 281, kX + 1, kY + 299, 7), "");
  EXPECT_EQ(rect_mismatch(kX + 19, kY + 281, kX + 19, kY + 299, 7), "");
  EXPECT_EQ(rect_mismatch(kX, kY, kX, kY + 299, 0), "");
  EXPECT_EQ(rect_mismatch(kX + 2, kY + 280, kX + 18, kY + 280, 0), "");  // band row, not box

  // Arrows: lines from logical 4 and 14 start on pixel columns 4 and 15; tips at 5 and 296.
  EXPECT_EQ(columns_with(kY + 15, kX + 2, kX + 18, 7), (std::vector{kX + 4, kX + 15}));
  EXPECT_EQ(columns_with(kY + 5, kX + 2, kX + 18, 7), (std::vector{kX + 9}));
  EXPECT_EQ(columns_with(kY + 286, kX + 2, kX + 18, 7), (std::vector{kX + 4, kX + 15}));
  EXPECT_EQ(columns_with(kY + 296, kX + 2, kX + 18, 7), (std::vector{kX + 9}));
}

TEST_F(ScrollBarTest, ThumbLengthAndOffsetRoundHalvesToEven) {
  struct Case {
    std::int32_t visible, total, first;
    std::int32_t fill_top, fill_bottom;    // pixel rows of the bar
    std::int32_t frame_top, frame_bottom;  // the frame's left edge, two units inside
  };
  const Case cases[] = {
      {18, 40, 0, 20, 136, 22, 134},     // tl = 117
      {18, 40, 1, 26, 142, 28, 140},     // tp 6.5 -> 6
      {18, 40, 3, 40, 157, 42, 155},     // tp 19.5 -> 20
      {18, 40, 22, 164, 280, 166, 278},  // logical 163-279: ends just above the down box
      {40, 40, 0, 20, 280, 22, 278},     // the whole track
      {1, 260, 0, 20, 20, 20, 22},       // tl = 1: the frame's rows cross, it is drawn 18-22
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    SCOPED_TRACE(c.visible);
    mouse_away();
    EXPECT_EQ(dialog_bar(c.visible, c.total, c.first), 0);
    EXPECT_EQ(rows_with(kX + 2, kY, kY + 299, 1), span(kY + c.fill_top, kY + c.fill_bottom));
    EXPECT_EQ(rows_with(kX + 3, kY + 20, kY + 280, 7), span(kY + c.frame_top, kY + c.frame_bottom));
  }
}

TEST_F(ScrollBarTest, BandsInScreenPixelsSetTheColourSlotsAndTheStep) {
  struct Case {
    const char* what;
    std::int32_t mx, my, buttons, result;
    int up_frame, up_arrow, thumb_fill, thumb_frame, down_frame, down_arrow;
  };
  // 40 items, 18 visible, first 0: the thumb band is rows 20-136.
  const Case cases[] = {
      {"pointer away", -1, -1, -1, 0, 7, 7, 1, 7, 7, 7},
      {"over up", kX + 10, kY + 10, 0, 0, 11, 15, 1, 7, 7, 7},
      {"pressed on up", kX + 10, kY + 10, 1, -1, 12, 15, 1, 7, 7, 7},
      {"up band's corner on column 0", kX, kY + 19, 1, -1, 12, 15, 1, 7, 7, 7},
      {"right button on up", kX + 10, kY + 10, 2, 0, 11, 15, 1, 7, 7, 7},
      {"right of the bar", kX + 20, kY + 10, 1, 0, 7, 7, 1, 7, 7, 7},
      {"left of the bar", kX - 1, kY + 10, 1, 0, 7, 7, 1, 7, 7, 7},
      {"over the thumb's first row", kX + 19, kY + 20, 0, 0, 7, 7, 9, 11, 7, 7},
      {"pressed on the thumb's last row", kX + 5, kY + 136, 1, 0, 7, 7, 9, 4, 7, 7},
      {"pressed on the track", kX + 5, kY + 137, 1, 0, 7, 7, 1, 7, 7, 7},
      {"over the down band's first row", kX + 10, kY + 280, 0, 0, 7, 7, 1, 7, 11, 15},
      {"pressed on down", kX + 10, kY + 299, 1, 1, 7, 7, 1, 7, 12, 15},
      {"below the bar", kX + 10, kY + 300, 1, 0, 7, 7, 1, 7, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_mouse(c.mx, c.my, c.buttons);
    EXPECT_EQ(dialog_bar(18, 40, 0), c.result);
    EXPECT_EQ(pixel(kX + 1, kY + 10), c.up_frame);
    EXPECT_EQ(pixel(kX + 9, kY + 5), c.up_arrow);
    EXPECT_EQ(pixel(kX + 2, kY + 80), c.thumb_fill);
    EXPECT_EQ(pixel(kX + 3, kY + 80), c.thumb_frame);
    EXPECT_EQ(pixel(kX + 1, kY + 290), c.down_frame);
    EXPECT_EQ(pixel(kX + 9, kY + 296), c.down_arrow);
  }
}

TEST_F(ScrollBarTest, OverlappingBandsInAShortBarAllApplyDownLast) {
  // h = 30: up band rows 0-19, down band rows 10-29; the thumb band (visible = total) is empty.
  struct Case {
    std::int32_t row, result;
    int up_frame, down_frame;
  };
  const Case cases[] = {{5, -1, 12, 7}, {15, 1, 12, 12}, {25, 1, 7, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    set_mouse(kX + 10, kY + c.row, 1);
    EXPECT_EQ(dialog_bar(1, 1, 0, 30), c.result);
    EXPECT_EQ(pixel(kX + 1, kY), c.up_frame);         // top edge of the up box
    EXPECT_EQ(pixel(kX + 1, kY + 29), c.down_frame);  // bottom edge of the down box
  }
}

TEST_F(ScrollBarTest, EmptyListShowsNoThumbAndKeepsItsArrows) {
  struct Case {
    std::int32_t row, result;
  };
  const Case cases[] = {{10, -1}, {100, 0}, {290, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    set_mouse(kX + 10, kY + c.row, 1);
    EXPECT_EQ(dialog_bar(0, 0, 0), c.result);
    EXPECT_EQ(rect_mismatch(kX + 2, kY + 20, kX + 18, kY + 280, 0), "");
  }
}

}  // namespace
}  // namespace fp::test
