/*
 * Draws one button at a fixed place and checks both the value the call returns and the exact
 * pixels it leaves. Each step sets the pointer first and then calls the button, because a single
 * call draws, tests for hover and reports the click. Cases within a test share one screen, so
 * every draw must also cover what the previous one left.
 */
#include "widgets/push_button.h"

#include "platform/text/cp1251.h"
#include "tests/widgets/widget_fixture.h"

namespace fp::test {
namespace {

using PushButtonTest = WidgetTest;

// The dialog's confirm button: (500, 350) from origin (20, 60), so X = 520, Y = 410, w = 80.
constexpr std::int32_t kX = 520;
constexpr std::int32_t kY = 410;
constexpr std::int32_t kW = 80;

// Offset and origin go in separately, while the expectations use their sums kX and kY; change them
// together.
std::int32_t confirm_button(const std::string& caption = "") {
  return push_button(500, 350, kW, 20, 60, caption);
}

TEST_F(PushButtonTest, HoverCoversTheInsideOnlyAndOnlyTheLeftButtonClicks) {
  struct Case {
    const char* what;
    std::int32_t mx, my, buttons;
    int frame;
    std::int32_t result;
  };
  const Case cases[] = {
      {"top-left inside pixel", kX, kY, 0, 11, 0},
      {"last column and row", kX + kW - 1, kY + 15, 1, 11, 1},
      {"frame column on the right", kX + kW, kY, 1, 7, 0},
      {"frame row below", kX, kY + 16, 1, 7, 0},
      {"frame column on the left", kX - 1, kY + 5, 1, 7, 0},
      {"frame row above", kX + 5, kY - 1, 1, 7, 0},
      {"right button only", kX + 10, kY + 5, 2, 11, 0},
      {"left and right", kX + 10, kY + 5, 3, 11, 1},
      {"pointer away (all -1)", -1, -1, -1, 7, 0},
  };
  // Hover follows position alone and the result also needs bit 0 of `buttons`. The pointer-away
  // case has that bit set in -1, so only its position keeps the result at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_mouse(c.mx, c.my, c.buttons);
    EXPECT_EQ(confirm_button(), c.result);
    // The top and bottom edges include the corners, so the side checks cover only the 16 inside
    // rows.
    EXPECT_EQ(rect_mismatch(kX - 1, kY - 1, kX + kW, kY - 1, c.frame), "");
    EXPECT_EQ(rect_mismatch(kX - 1, kY + 16, kX + kW, kY + 16, c.frame), "");
    EXPECT_EQ(rect_mismatch(kX - 1, kY, kX - 1, kY + 15, c.frame), "");
    EXPECT_EQ(rect_mismatch(kX + kW, kY, kX + kW, kY + 15, c.frame), "");
    EXPECT_EQ(rect_mismatch(kX, kY, kX + kW - 1, kY + 15, 0), "");  // empty caption: empty box
  }
}

TEST_F(PushButtonTest, ClickIsALevelAndAPressDraggedOntoTheButtonCounts) {
  struct Frame {
    std::int32_t mx, my, buttons, result;
  };
  const Frame frames[] = {
      {10, 10, 1, 0},                                    // pressed elsewhere
      {kX + 20, kY + 8, 1, 1},                           // dragged on while held
      {kX + 20, kY + 8, 1, 1},                           // still held: still 1
      {kX + 21, kY + 9, 1, 1}, {kX + 21, kY + 9, 0, 0},  // released
  };
  int n = 0;
  // Order matters: the frames play one drag, and the last differs from the one before only in the
  // released button.
  for (const Frame& f : frames) {
    SCOPED_TRACE(n++);
    set_mouse(f.mx, f.my, f.buttons);
    EXPECT_EQ(confirm_button(), f.result);
  }
}

TEST_F(PushButtonTest, CaptionStartsAtTwoTwoAndLosesItsLowestTwoGlyphRows) {
  struct Case {
    std::string caption;
    std::int32_t last_column;  // panel column of the caption's last pixel
  };
  // Text starts at column 2 with 8 pixels a letter: nine letters end at 2 + 72 - 1 = 73, eight at
  // 65. The shorter caption comes second, so leftovers of the longer one would show.
  const Case cases[] = {{fp::cp1251("Сохранить"), 73}, {fp::cp1251("Отменить"), 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_column);
    mouse_away();
    confirm_button(c.caption);
    // Expects solid colour 15, which needs glyphs with every pixel inked. Rows 2 to 15 leave room
    // for 14 glyph rows.
    EXPECT_EQ(rect_mismatch(kX + 2, kY + 2, kX + c.last_column, kY + 15, 15), "");
    EXPECT_EQ(rect_mismatch(kX + c.last_column + 1, kY, kX + kW - 1, kY + 15, 0), "");
    EXPECT_EQ(rect_mismatch(kX, kY, kX + 1, kY + 15, 0), "");
    EXPECT_EQ(rect_mismatch(kX, kY, kX + kW - 1, kY + 1, 0), "");
    EXPECT_EQ(rect_mismatch(kX - 1, kY + 16, kX + kW, kY + 16, 7), "");  // glyph rows 14-15 clipped
  }
}

}  // namespace
}  // namespace fp::test
