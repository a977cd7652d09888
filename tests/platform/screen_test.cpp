/*
 * Exercises the screen's state through its public calls: opening, the default palette, text rows
 * and fonts, nested locks with their row marks, and palette writes. The tests start from the 640 x
 * 480 screen the fixture leaves open, then read the shared drawing parts directly to see what a
 * call changed. Because opening already marks every row and the palette as changed, tests about
 * those marks clear them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/draw/drawing_parts.h"
#include "platform/screen.h"
#include "tests/platform/drawing_fixture.h"

namespace fp::testing {
namespace {

using ScreenTest = DrawingTest;

// Any nonzero mark counts, whichever bits it carries.
bool all_rows_marked() {
  const auto& marks = drawing_parts().screen.row_changed;
  return std::all_of(marks.begin(), marks.end(), [](std::uint8_t m) { return m != 0; });
}

TEST_F(ScreenTest, OpenScreenStartsFromTheDocumentedState) {
  DrawingParts& rt = drawing_parts();
  EXPECT_TRUE(rt.screen.open);
  EXPECT_EQ(rt.screen.width, 640);
  EXPECT_EQ(rt.screen.height, 480);
  EXPECT_TRUE(
      std::all_of(rt.screen.pixels.begin(), rt.screen.pixels.end(), [](auto p) { return p == 0; }));
  // all_of also holds for an empty buffer, so the size check is what gives the zero check above
  // its meaning.
  EXPECT_EQ(rt.screen.pixels.size(), 640u * 480u);
  EXPECT_EQ(rt.screen.palette, default_palette());
  EXPECT_EQ(rt.draw.foreground, 15);
  EXPECT_EQ(rt.draw.background, 0);
  EXPECT_FALSE(rt.draw.view.active);
  EXPECT_FALSE(rt.draw.window.active);
  EXPECT_TRUE(rt.screen.palette_changed);
  EXPECT_TRUE(all_rows_marked());
  // The three fonts lie back to back in the block; 8 x 16 serves a 480-line screen.
  EXPECT_EQ(rt.draw.text_fonts[0].glyphs, rt.draw.font_block.data());
  // Each font has 256 glyphs of one byte per pixel row: 256 x 8 = 2048 bytes, then 256 x 14 = 3584
  // more puts the third at 5632.
  EXPECT_EQ(rt.draw.text_fonts[1].glyphs, rt.draw.font_block.data() + 2048);
  EXPECT_EQ(rt.draw.text_fonts[2].glyphs, rt.draw.font_block.data() + 5632);
  EXPECT_EQ(rt.draw.text_fonts[0].height, 8);
  EXPECT_EQ(rt.draw.text_fonts[1].height, 14);
  EXPECT_EQ(rt.draw.text_fonts[2].height, 16);
  EXPECT_EQ(rt.draw.current_font, 2);
  EXPECT_EQ(glyph_table().data(), rt.draw.font_block.data() + 5632);
}

TEST_F(ScreenTest, DefaultPaletteHoldsTheSystemsColours) {
  const Palette& p = default_palette();
  EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(p[1], (Rgb{0, 0, 170}));
  EXPECT_EQ(p[7], (Rgb{170, 170, 170}));
  EXPECT_EQ(p[9], (Rgb{85, 85, 255}));
  EXPECT_EQ(p[12], (Rgb{255, 85, 85}));
  EXPECT_EQ(p[15], (Rgb{255, 255, 255}));
  EXPECT_EQ(p[17], (Rgb{20, 20, 20}));
  EXPECT_EQ(p[32], (Rgb{0, 0, 255}));
  EXPECT_EQ(p[255], (Rgb{0, 0, 0}));
}

TEST_F(ScreenTest, OnlyEightBitScreensOpen) {
  // The box's far corner is the pixel read back below, so a refused call that cleared the screen
  // would be seen.
  draw_line(0, 0, 9, 9, 5, LineType::filled_box, kSolid, false);
  EXPECT_EQ(open_screen(640, 480, 16, 1, true, 0), kResultCannot);
  EXPECT_EQ(open_screen(0, 480, 8, 1, true, 0), kResultCannot);
  EXPECT_EQ(pixel(9, 9), 5) << "a refused call leaves the screen alone";
}

TEST_F(ScreenTest, GlyphsAreFilledOnlyAtTheFirstOpen) {
  // Alters the top row of one glyph as a marker; a second fill would overwrite it. The table read
  // here stays the 16-row one even after the 200-line screen selects font 0.
  glyph_table()[16 * 'A'] = 0xAA;
  EXPECT_EQ(open_screen(320, 200, 8, 1, true, 0), kResultOk);
  EXPECT_EQ(glyph_table()[16 * 'A'], 0xAA);
  EXPECT_EQ(drawing_parts().screen.width, 320);
  EXPECT_EQ(drawing_parts().draw.current_font, 0);
}

TEST_F(ScreenTest, TextRowsChooseTheFontByGlyphHeight) {
  struct Case {
    std::int32_t rows;
    std::int32_t result;
    std::int32_t font;
  };
  // On 480 lines, 30 rows leave 16 lines each, 34 leave 14 (rounded down) and 60 leave 8, each
  // matching a font. 25 rows would need 19, which no font has. The font column is not read for
  // refused cases.
  const Case cases[] = {{30, kResultOk, 2},     {34, kResultOk, 1},    {60, kResultOk, 0},
                        {25, kResultCannot, 0}, {0, kResultCannot, 0}, {-3, kResultCannot, 0}};
  for (const Case& c : cases) {
    // Set up anew for each case, since an accepted call drops the view and clears the screen. The
    // box is drawn relative to the view, so it covers screen pixels 10 to 15, including (12, 12).
    set_view(10, 10, 20, 20, std::nullopt, std::nullopt);
    draw_line(0, 0, 5, 5, 9, LineType::filled_box, kSolid, false);
    clear_row_marks();
    EXPECT_EQ(set_text_rows(std::nullopt, c.rows), c.result) << c.rows << " rows";
    if (c.result == kResultOk) {
      EXPECT_EQ(drawing_parts().draw.current_font, c.font) << c.rows << " rows";
      EXPECT_FALSE(drawing_parts().draw.view.active);
      EXPECT_EQ(pixel(12, 12), 0) << "the screen is cleared";
      EXPECT_TRUE(all_rows_marked());
    } else {
      EXPECT_TRUE(drawing_parts().draw.view.active) << "a refused call changes nothing";
      EXPECT_EQ(pixel(12, 12), 9);
    }
  }
}

TEST_F(ScreenTest, LocksNestAndUnlockMarksRows) {
  DrawingParts& rt = drawing_parts();
  clear_row_marks();
  lock_screen();
  lock_screen();
  EXPECT_EQ(rt.lock.depth, 2);
  // The bounds are given in reverse on purpose: rows 5 to 7 must be marked either way, and their
  // neighbours left alone. This inner unlock marks its rows while the outer level is still held.
  unlock_screen(7, 5);
  EXPECT_EQ(rt.lock.depth, 1);
  for (std::int32_t y = 3; y <= 9; ++y) {
    EXPECT_EQ(rt.screen.row_changed[static_cast<std::size_t>(y)] != 0, y >= 5 && y <= 7)
        << "row " << y;
  }
  // A pair of -1 names no range and marks every row.
  unlock_screen(-1, -1);
  EXPECT_EQ(rt.lock.depth, 0);
  EXPECT_TRUE(all_rows_marked());
  unlock_screen(-1, -1);  // one too many: ignored
  EXPECT_EQ(rt.lock.depth, 0);
  bool free_for_others = false;
  // The attempt needs another thread: on the owning thread, try_lock would succeed for a recursive
  // mutex and be undefined for a plain one.
  std::thread other([&] {
    free_for_others = rt.lock.frame_mutex.try_lock();
    if (free_for_others) rt.lock.frame_mutex.unlock();
  });
  other.join();
  EXPECT_TRUE(free_for_others) << "every level was released";
}

TEST_F(ScreenTest, PaletteEntriesOutsideTheTableAreSkipped) {
  const Rgb colours[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  drawing_parts().screen.palette_changed = false;
  // Entries 254 and 255 take the first two colours and the third falls off the end. Starting at
  // -2, the first two are skipped and the third lands on entry 0, so skipping must not shift the
  // colours.
  set_palette_entries(254, colours);
  set_palette_entries(-2, colours);
  const Palette& p = drawing_parts().screen.palette;
  EXPECT_EQ(p[254], (Rgb{1, 2, 3}));
  EXPECT_EQ(p[255], (Rgb{4, 5, 6}));
  EXPECT_EQ(p[0], (Rgb{7, 8, 9}));
  EXPECT_EQ(p[1], default_palette()[1]);
  EXPECT_TRUE(drawing_parts().screen.palette_changed);
}

}  // namespace
}  // namespace fp::testing
