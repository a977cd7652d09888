/*
 * Checks how draw_text turns glyph bytes into pixels: bit order, character spacing, transparency,
 * colour and clipping at the view and the screen edge. The tests first write their own patterns
 * into the glyph table, then draw and read the screen back, so the results do not depend on a
 * font. The last test fills the table at random and compares the whole screen with a bit-by-bit
 * model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/draw/draw.h"
#include "platform/screen.h"
#include "tests/platform/drawing_fixture.h"

namespace fp::testing {
namespace {

class DrawTextTest : public DrawingTest {
 protected:
  // Every row of glyph code the same byte.
  static void set_glyph(std::uint8_t code, std::uint8_t row_byte) {
    // The table holds 16 bytes per code, one for each row from the top, so code 0x41 starts at
    // byte 1040. Writes through the returned object reach the table that draw_text reads.
    auto table = glyph_table();
    std::fill_n(table.begin() + code * 16, 16, row_byte);
  }
};

TEST_F(DrawTextTest, BitZeroIsTheLeftmostPixel) {
  struct Case {
    std::uint8_t code;
    std::uint8_t row_byte;
    const char* row;  // columns 0-7 of the cell
  };
  const Case cases[] = {
      {0x01, 0x01, "f0000000"},
      {0x80, 0x80, "0000000f"},
      {0x41, 0x06, "0ff00000"},
  };
  for (const Case& c : cases) {
    fill_screen(0);
    set_glyph(c.code, c.row_byte);
    // Codes from 0x80 up are negative where char is signed, so the 0x80 case also checks that the
    // glyph is looked up by the unsigned byte.
    draw_text(0, 0, std::string(1, static_cast<char>(c.code)), std::nullopt);
    for (std::int32_t y = 0; y < 16; ++y) {
      EXPECT_EQ(region(0, y, 7, y)[0], c.row) << "code " << int{c.code} << " row " << y;
    }
    EXPECT_EQ(region(0, 16, 7, 16)[0], "00000000") << "the cell is 16 rows high";
  }
}

TEST_F(DrawTextTest, CharactersStandEightPixelsApart) {
  set_glyph('A', 0x01);
  set_glyph('B', 0x81);
  draw_text(0, 0, "AB", 4);
  // A lights column 0 of its cell; B, with bits 0 and 7 set, lights columns 8 and 15.
  EXPECT_EQ(region(0, 0, 16, 0)[0], "40000000400000040");
  EXPECT_EQ(region(0, 15, 16, 15)[0], "40000000400000040");
}

TEST_F(DrawTextTest, TransparentAndInTheDefaultForeground) {
  fill_screen(4);
  set_glyph(0xC0, 0x55);
  draw_text(3, 2, "\xC0", std::nullopt);
  // 0x55 sets bits 0, 2, 4 and 6, which from x = 3 are columns 3, 5, 7 and 9. The clear bits
  // between them keep the background's 4.
  EXPECT_EQ(region(2, 1, 11, 2), (std::vector<std::string>{"4444444444", "4f4f4f4f44"}));
  draw_text(3, 2, "\xC0", 0x10C);  // colour cut to its low 8 bits
  EXPECT_EQ(region(2, 17, 11, 17)[0], "4c4c4c4c44");
}

TEST_F(DrawTextTest, PixelsOutsideTheViewAreDroppedOneByOne) {
  set_glyph(0xFF, 0xFF);
  set_view(100, 50, 199, 59, std::nullopt, std::nullopt);
  draw_text(-3, 0, "\xFF\xFF", 2);
  // The first cell starts at column 97: its 5 rightmost columns show; the second is whole.
  EXPECT_EQ(region(98, 50, 114, 50)[0], "00222222222222200");
  EXPECT_EQ(pixel(100, 59), 2);
  EXPECT_EQ(pixel(100, 60), 0);  // rows below the view are cut off too
  // Past the right edge of the view: cut there.
  draw_text(95, 5, "\xFF\xFF", 3);
  // The first cell starts at column 100 + 95 = 195 and keeps 5 columns, up to 199; the second
  // would start at 203 and is dropped whole.
  EXPECT_EQ(region(194, 55, 200, 55)[0], "0333330");
}

TEST_F(DrawTextTest, TextAtTheScreenEdgeDoesNotWrap) {
  set_glyph(0xFF, 0xFF);
  draw_text(636, 470, "\xFF\xFF", 5);
  EXPECT_EQ(region(634, 479, 639, 479)[0], "005555");
  // Pixels are stored row after row, so column 640 of row 470 would be column 0 of row 471.
  for (std::int32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 471), 0);
}

TEST_F(DrawTextTest, LongTextFarLeftShowsTheCharactersOnScreen) {
  set_glyph('a', 0x01);
  set_glyph('b', 0x02);
  std::string text(1000, 'a');
  text += "b";
  // The 1000 leading characters take 8000 pixels and end at column -1, which puts b at column 0;
  // its bit 1 lights column 1.
  draw_text(-8000, 0, text, 6);
  EXPECT_EQ(region(0, 0, 3, 0)[0], "0600");
}

TEST_F(DrawTextTest, EmptyTextDrawsNothing) {
  // Checks the row marks and not just the pixels: an empty text must not report a row as changed.
  clear_row_marks();
  draw_text(0, 0, "", 6);
  EXPECT_TRUE(std::all_of(screen_pixels().row_changed.begin(), screen_pixels().row_changed.end(),
                          [](std::uint8_t m) { return m == 0; }));
}

TEST_F(DrawTextTest, RandomTextMatchesThePixelRuleInsideAndAcrossViewEdges) {
  // Whole cells take a faster path than cells cut by the view: both must follow the same rule.
  std::mt19937 random(8);
  auto table = glyph_table();
  for (std::uint8_t& b : table) b = static_cast<std::uint8_t>(random());
  // A copy of the random glyphs, so the expected picture is worked out from the bytes as they were
  // before any drawing.
  const std::vector<std::uint8_t> glyphs(table.begin(), table.end());
  for (int round = 0; round < 60; ++round) {
    const std::int32_t vx1 = static_cast<std::int32_t>(random() % 300);
    const std::int32_t vy1 = static_cast<std::int32_t>(random() % 200);
    // The view ends at column 598 and row 448 at most, so the index into expected stays within the
    // screen. A text can start up to 40 pixels left of the view and 30 above it, and the view may
    // be as small as one pixel.
    const std::int32_t vx2 = vx1 + static_cast<std::int32_t>(random() % 300);
    const std::int32_t vy2 = vy1 + static_cast<std::int32_t>(random() % 250);
    const std::int32_t x = static_cast<std::int32_t>(random() % 80) - 40;
    const std::int32_t y = static_cast<std::int32_t>(random() % 60) - 30;
    std::string text(random() % 40, ' ');
    for (char& c : text) c = static_cast<char>(random());
    const auto ink = static_cast<std::uint8_t>(random());
    fill_screen(static_cast<std::int32_t>(random() % 256));
    std::vector<std::uint8_t> expected = screen_pixels().pixels;
    // Bit k of row r of the glyph sets pixel (k, r) of its cell, where the view lets it.
    for (std::size_t i = 0; i < text.size(); ++i) {
      for (std::int32_t r = 0; r < 16; ++r) {
        // The cast to an unsigned byte is needed: where char is signed, byte 0xFF would otherwise
        // be -1 and index outside the table.
        const std::uint8_t bits = glyphs[static_cast<std::uint8_t>(text[i]) * 16u + r];
        for (std::int32_t k = 0; k < 8; ++k) {
          const std::int32_t px = vx1 + x + 8 * static_cast<std::int32_t>(i) + k;
          const std::int32_t py = vy1 + y + r;
          if ((bits >> k & 1) && px >= vx1 && px <= vx2 && py >= vy1 && py <= vy2) {
            expected[static_cast<std::size_t>(py) * 640 + static_cast<std::size_t>(px)] = ink;
          }
        }
      }
    }
    // Set only after fill_screen, which would reset it. Both colours are nullopt, so the
    // background that was copied into expected stays as it is.
    set_view(vx1, vy1, vx2, vy2, std::nullopt, std::nullopt);
    draw_text(x, y, text, ink);
    ASSERT_TRUE(screen_pixels().pixels == expected) << "round " << round;
  }
}

}  // namespace
}  // namespace fp::testing
