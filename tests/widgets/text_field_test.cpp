#include "widgets/text_field.h"

#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "tests/widgets/widget_fixture.h"

namespace fp::test {
namespace {

// The file dialog's field: (10, 350) from origin (20, 60), 400 x 20.
constexpr std::int32_t kX = 30;
constexpr std::int32_t kY = 410;

class TextFieldTest : public WidgetTest {
 protected:
  static std::string dialog_field(std::string& text, const KeyCode& key = "",
                                  std::int32_t set_cursor = -1) {
    return text_field(10, 350, 400, 20, 20, 60, text, key, set_cursor);
  }
  // Columns (relative to the field) of the cursor bar's colour on the field's row 5.
  static std::vector<std::int32_t> bar_columns() {
    std::vector<std::int32_t> columns;
    for (std::int32_t x : columns_with(kY + 5, kX - 1, kX + 400, 10)) columns.push_back(x - kX);
    return columns;
  }
  static bool cursor_shown() { return pixel(kX + 2, kY + 5) == 10; }
};

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

TEST_F(TextFieldTest, KeyTable) {
  struct Case {
    const char* what;
    std::string text;
    std::int32_t cursor;  // g_text_cursor before the call
    KeyCode key;
    std::int32_t set_cursor;
    std::string text_after;
    std::int32_t cursor_after;
  };
  const std::string ext = "\xff";
  const Case cases[] = {
      {"no key", "abc", 2, "", -1, "abc", 2},
      {"Esc", "abc", 2, "\x1b", -1, "abc", 2},
      {"Tab", "abc", 2, "\t", -1, "abc", 2},
      {"Enter", "abc", 2, "\r", -1, "abc", 2},
      {"Up", "abc", 2, ext + "H", -1, "abc", 2},
      {"Down", "abc", 2, ext + "P", -1, "abc", 2},
      {"Page Up", "abc", 2, ext + "I", -1, "abc", 2},
      {"Page Down", "abc", 2, ext + "Q", -1, "abc", 2},
      {"Insert", "abc", 2, ext + "R", -1, "abc", 2},
      {"keypad centre", "abc", 2, ext + "L", -1, "abc", 2},
      {"Home", "abc", 2, ext + "G", -1, "abc", 0},
      {"End", "abc", 1, ext + "O", -1, "abc", 3},
      {"Left", "abc", 2, ext + "K", -1, "abc", 1},
      {"Left at 0", "abc", 0, ext + "K", -1, "abc", 0},
      {"Right", "abc", 1, ext + "M", -1, "abc", 2},
      {"Right at the end", "abc", 3, ext + "M", -1, "abc", 3},
      {"Backspace", "abc", 2, "\b", -1, "ac", 1},
      {"Backspace at 0", "abc", 0, "\b", -1, "abc", 0},
      {"Backspace at the end", "abc", 3, "\b", -1, "ab", 2},
      {"Delete", "abc", 1, ext + "S", -1, "ac", 1},
      {"Delete at 0", "abc", 0, ext + "S", -1, "bc", 0},
      {"Delete at the end", "abc", 3, ext + "S", -1, "abc", 3},
      {"character", "ab", 1, "x", -1, "axb", 2},
      {"character at 0", "ab", 0, "x", -1, "xab", 1},
      {"code-page-1251 byte", "", 0, bytes({0xC0}), -1, bytes({0xC0}), 1},
      {"F1: both bytes, cursor between them", "ab", 2, bytes({0xFF, 0x3B}), -1,
       bytes({'a', 'b', 0xFF, 0x3B}), 3},
      {"Ctrl+Left is not Left", "ab", 1, bytes({0xFF, 0x73}), -1, bytes({'a', 0xFF, 0x73, 'b'}), 2},
      {"close button code", "ab", 0, ext + "k", -1, ext + "kab", 1},
      {"set_cursor before the key", "abc", 0, "x", 1, "axbc", 2},
      {"set_cursor beyond the end", "abc", 0, "", 10, "abc", 3},
      {"set_cursor negative", "ab", 0, "x", -2, "xab", 0},
      {"cursor left beyond a shorter text", "", 7, "", -1, "", 0},
      {"Backspace beyond the end", "ab", 7, "\b", -1, "ab", 2},
      {"character beyond the end", "ab", 7, "x", -1, "abx", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_text_cursor = c.cursor;
    std::string text = c.text;
    EXPECT_EQ(dialog_field(text, c.key, c.set_cursor), c.text_after);
    EXPECT_EQ(text, c.text_after);
    EXPECT_EQ(g_text_cursor, c.cursor_after);
  }
}

TEST_F(TextFieldTest, CursorBarGoesThroughThePanelScale) {
  struct Case {
    std::int32_t cursor;
    std::vector<std::int32_t> columns;  // field columns of the bar, none when outside
  };
  const Case cases[] = {{0, {2, 3}},      {1, {10, 11}},    {24, {194, 195}},
                        {25, {203, 204}}, {49, {395, 396}}, {50, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    std::string text(60, kBlankGlyph);
    dialog_field(text, "", c.cursor);
    EXPECT_EQ(bar_columns(), c.columns);
    if (!c.columns.empty()) {
      EXPECT_EQ(rows_with(kX + c.columns[0], kY - 1, kY + 20, 10), span(kY + 2, kY + 18));
    }
  }
}

TEST_F(TextFieldTest, TextStartsAtTwoTwoAndIsCutAtTheRightEdge) {
  struct Case {
    std::size_t length;
    std::int32_t last_column;  // of the text, relative to the field
  };
  // Character 50 starts on column 394 and shows six of its eight columns.
  const Case cases[] = {{49, 393}, {50, 399}, {51, 399}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, '#');
    dialog_field(text, "", 0);  // the bar, colour 10, covers columns 2-3
    EXPECT_EQ(columns_with(kY + 5, kX - 1, kX + 400, 15), span(kX + 4, kX + c.last_column));
    EXPECT_EQ(rows_with(kX + 10, kY - 1, kY + 20, 15), span(kY + 2, kY + 17));
    EXPECT_EQ(pixel(kX + 400, kY + 5), 7);  // the frame
  }
}

TEST_F(TextFieldTest, CursorBlinksInPhasesOfMoreThanAFifthOfASecond) {
  // 0.0 would mean "blink clock not started"; the virtual clock starts well away from it.
  ASSERT_NE(timer_seconds(), 0.0);
  struct Step {
    std::int32_t advance_ms;
    bool shown;
  };
  // Exactly 0.2 s between two clock readings is not exact in doubles (at the virtual clock's
  // 1000 s it comes out as 0.20000000000004547), so the steps sit a millisecond either side.
  const Step steps[] = {
      {0, true},      // the first frame shows the cursor and starts the clock
      {199, true},    // 0.199 s
      {2, false},     // 0.201 s: toggled, the hidden phase starts at this frame
      {199, false},   // 0.199 s into the hidden phase
      {2, true},      // 0.201 s
      {5000, false},  // a long pause: the first frame toggles at once
  };
  std::string text;
  for (const Step& s : steps) {
    headless::advance_ms(s.advance_ms);
    SCOPED_TRACE(timer_seconds());
    dialog_field(text);
    EXPECT_EQ(cursor_shown(), s.shown);
  }
}

// An origin at the end of the 32-bit range: the sum is taken in 64 bits (no overflow), the panel
// lands off the screen and nothing is drawn.
TEST_F(TextFieldTest, AnOriginAtTheEndOfTheRangeDrawsNothing) {
  std::string text = "abc";
  for (const auto& [ox, x] : {std::pair{INT32_MAX, 1}, {INT32_MIN, -1}}) {
    text_field(x, x, 400, 20, ox, ox, text, "", -1);
    EXPECT_EQ(rect_mismatch(0, 0, kScreenW - 1, kScreenH - 1, 0), "") << ox << " + " << x;
  }
}

}  // namespace
}  // namespace fp::test
