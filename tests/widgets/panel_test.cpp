#include "widgets/panel.h"

#include "tests/widgets/widget_fixture.h"

namespace fp::test {
namespace {

using PanelTest = WidgetTest;

TEST_F(PanelTest, ClearsFramesAndMapsThroughTheLogicalWindow) {
  draw_line(0, 0, kScreenW - 1, kScreenH - 1, 5, LineType::filled_box, kSolid, false);
  open_panel(100, 50, 20, 300, 11);

  EXPECT_EQ(rect_mismatch(100, 50, 119, 349, 0), "");  // the inside is cleared
  EXPECT_EQ(rect_mismatch(99, 49, 120, 49, 11), "");   // frame one pixel outside
  EXPECT_EQ(rect_mismatch(99, 350, 120, 350, 11), "");
  EXPECT_EQ(rect_mismatch(99, 49, 99, 350, 11), "");
  EXPECT_EQ(rect_mismatch(120, 49, 120, 350, 11), "");
  EXPECT_EQ(pixel(98, 48), 5);
  EXPECT_EQ(pixel(121, 351), 5);

  // Logical w - 2 is the last pixel column; w - 1 lands on the frame and is clipped away.
  draw_line(18, 298, 18, 298, 15, LineType::line, kSolid, false);
  draw_line(19, 299, 19, 299, 15, LineType::line, kSolid, false);
  draw_line(14, 280, 14, 280, 15, LineType::line, kSolid, false);
  EXPECT_EQ(pixel(119, 349), 15);
  EXPECT_EQ(pixel(120, 350), 11);
  EXPECT_EQ(pixel(115, 331), 15);

  close_panel();
  draw_line(0, 0, 0, 0, 15, LineType::line, kSolid, false);  // absolute screen pixels again
  draw_line(121, 351, 121, 351, 15, LineType::line, kSolid, false);
  EXPECT_EQ(pixel(0, 0), 15);
  EXPECT_EQ(pixel(121, 351), 15);
}

}  // namespace
}  // namespace fp::test
