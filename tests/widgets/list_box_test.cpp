/*
 * Renders the list box on a headless screen and checks its pixels, the name it returns and the
 * first-row index it writes back. A test places the pointer, calls dialog_list for one frame, then
 * reads pixels through the fixture. The fixture sets up a new screen before each test, but loops
 * inside a test share it, so a call has to repaint what the previous case left.
 */
#include "widgets/list_box.h"

#include <string>
#include <vector>

#include "tests/widgets/widget_fixture.h"

namespace fp::test {
namespace {

// The file dialog's list: (10, 30) from origin (20, 60), 400 x 300; the bar is columns 380-399.
constexpr std::int32_t kX = 30;
constexpr std::int32_t kY = 90;
constexpr std::int32_t kBarX = kX + 380;

// Pixel rows (within the list) where row r's text starts: 16 r + 2, one lower from row 10 on.
const std::vector<std::int32_t> kRowTops = {2,   18,  34,  50,  66,  82,  98,  114, 130,
                                            146, 163, 179, 195, 211, 227, 243, 259, 275};

class ListBoxTest : public WidgetTest {
 protected:
  // Names "n0", "n1", ...: drawn as two block cells, columns 2-17 of the list.
  static std::vector<std::string> numbered(std::int32_t count) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) names.push_back("n" + std::to_string(i));
    return names;
  }
  // The box may clamp or step first, so passing the same variable again simulates the next frame.
  static std::string dialog_list(const std::vector<std::string>& names, std::int32_t& first,
                                 std::int32_t h = 300) {
    return list_box(10, 30, 400, h, 20, 60, names, static_cast<std::int32_t>(names.size()), first);
  }
};

TEST_F(ListBoxTest, RowsFollowThePanelScaleFromColumnTwo) {
  // Only the top pixel row of these glyphs is set, so colour 7 in column 2 marks exactly where a
  // row's text starts.
  const std::vector<std::string> names(40, std::string(4, kTopBarGlyph));
  std::int32_t first = 0;
  mouse_away();
  EXPECT_EQ(dialog_list(names, first), "");
  std::vector<std::int32_t> expected;
  for (std::int32_t top : kRowTops) expected.push_back(kY + top);
  // Equality also rules out a 19th row: 18 rows of 16 take 288 of the 300 pixels.
  EXPECT_EQ(rows_with(kX + 2, kY, kY + 299, 7), expected);
  EXPECT_EQ(columns_with(kY + 163, kX, kX + 379, 7), span(kX + 2, kX + 33));
  EXPECT_EQ(rect_mismatch(kX, kY, kX + 1, kY + 299, 0), "");
}

TEST_F(ListBoxTest, HitBandsAreExactScreenBandsInsideTheRowArea) {
  const std::vector<std::string> names = numbered(40);
  struct Case {
    const char* what;
    std::int32_t dx, dy, buttons;  // pointer relative to the list's top-left pixel
    std::string result;
    std::int32_t lit;  // the row drawn in colour 11, -1 none
  };
  // Band r covers rows 16 r + 2 to 16 r + 17, ignoring the text's one-pixel shift from row 10 on:
  // dy 50 gives (50 - 2) / 16 = row 3. The press on the bar hits its up band, but first is already
  // 0 and stays there.
  const Case cases[] = {
      {"row 0's top-left band pixel", 2, 2, 1, "n0", 0},
      {"last band column", 379, 2, 1, "n0", 0},
      {"on the bar", 380, 2, 1, "", -1},
      {"second column of the area", 1, 2, 1, "", -1},
      {"second row of the area", 2, 1, 1, "", -1},
      {"row 0's last band row", 2, 17, 1, "n0", 0},
      {"row 1's first band row: no gap", 2, 18, 1, "n1", 1},
      {"row 10's band starts at 162, its text at 163", 2, 162, 1, "n10", 10},
      {"row 17's last band row", 2, 289, 1, "n17", 17},
      {"below the last row", 2, 290, 1, "", -1},
      {"hover without a press", 100, 50, 0, "", 3},
      {"right button only", 100, 50, 2, "", 3},
      {"pointer away", -1 - kX, -1 - kY, -1, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_mouse(kX + c.dx, kY + c.dy, c.buttons);
    std::int32_t first = 0;
    EXPECT_EQ(dialog_list(names, first), c.result);
    EXPECT_EQ(first, 0);
    for (std::size_t r = 0; r < kRowTops.size(); ++r)
      EXPECT_EQ(pixel(kX + 4, kY + kRowTops[r] + 4), static_cast<int>(r) == c.lit ? 11 : 7)
          << "row " << r;
  }
}

TEST_F(ListBoxTest, FirstMovesByTheBarsStepAndIsClamped) {
  struct Case {
    const char* what;
    std::int32_t count, first_in;
    std::int32_t dx, dy, buttons;
    std::int32_t first_out;
    std::string result;
  };
  // With 18 rows visible, first is at most 40 - 18 = 22, and 0 when the names all fit. A click is
  // resolved after the clamp: 100 becomes 22, so row 0 returns n22.
  const Case cases[] = {
      {"beyond the end, row 0 clicked", 40, 100, 2, 2, 1, 22, "n22"},
      {"negative", 40, -5, 2, 2, 1, 0, "n0"},
      {"down arrow held", 40, 0, 390, 290, 1, 1, ""},
      {"up arrow held", 40, 5, 390, 10, 1, 4, ""},
      {"up arrow held at the top", 40, 0, 390, 10, 1, 0, ""},
      {"down arrow held at the end", 40, 22, 390, 290, 1, 22, ""},
      {"fewer names than rows", 3, 2, 2, 2, 1, 0, "n0"},
      {"fewer names, below the last", 3, 0, 2, 50, 1, 0, ""},
      {"empty list", 0, 5, 2, 2, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_mouse(kX + c.dx, kY + c.dy, c.buttons);
    std::int32_t first = c.first_in;
    EXPECT_EQ(dialog_list(numbered(c.count), first), c.result);
    EXPECT_EQ(first, c.first_out);
  }
}

TEST_F(ListBoxTest, BarSeesTheIncomingFirstBeforeTheClamp) {
  const std::vector<std::string> names = numbered(40);
  mouse_away();
  std::int32_t first = 100;
  dialog_list(names, first);
  EXPECT_EQ(first, 22);
  // 260 x 100 / 40 = 650: the thumb lies below the bar and is clipped away.
  EXPECT_EQ(rows_with(kBarX + 2, kY, kY + 299, 1), std::vector<std::int32_t>{});
  // Uses the first clamped by the call above: 260 x 22 / 40 = 143, plus 20 for the up box, is
  // logical row 163, drawn on pixel row 164.
  dialog_list(names, first);
  EXPECT_EQ(rows_with(kBarX + 2, kY, kY + 299, 1), span(kY + 164, kY + 280));
}

TEST_F(ListBoxTest, NothingIsDrawnOrReturnedWithoutRows) {
  struct Case {
    std::int32_t count, h;
  };
  const Case cases[] = {{0, 300}, {40, 15}};  // an empty list; no room for a row
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    // Held on row 0's first pixel, so a row accepted by mistake would return a name.
    set_mouse(kX + 2, kY + 2, 1);
    std::int32_t first = 0;
    EXPECT_EQ(dialog_list(numbered(c.count), first, c.h), "");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(rect_mismatch(kX, kY, kX + 379, kY + c.h - 1, 0), "");
  }
}

TEST_F(ListBoxTest, OneLineDividesRowsFromBarAndLongNamesStopAtIt) {
  // Sixty cells of 8 pixels are 480 wide, enough to cross the whole bar if the text were not
  // clipped.
  const std::vector<std::string> names = {std::string(60, '#'), "n1", "n2"};
  set_mouse(kX + 2, kY + 2, 0);  // row 0 hovered: its text is colour 11
  std::int32_t first = 0;
  dialog_list(names, first);
  EXPECT_EQ(rect_mismatch(kBarX, kY, kBarX, kY + 299, 7), "");  // the single dividing line
  EXPECT_EQ(rect_mismatch(kX + 2, kY + 2, kX + 379, kY + 17, 11), "");
  EXPECT_EQ(rect_mismatch(kX + 379, kY + 18, kX + 379, kY + 299, 0), "");  // bar's frame cleared
  // The pointer is off the bar, whose own hover colour is also 11, so a hit here could only be
  // spilled text.
  for (std::int32_t y = kY; y <= kY + 299; ++y)
    EXPECT_EQ(columns_with(y, kBarX, kBarX + 19, 11), std::vector<std::int32_t>{}) << y;
}

}  // namespace
}  // namespace fp::test
