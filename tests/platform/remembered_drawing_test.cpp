// A remembered drawing may be left out only while the screen still shows it: every operation
// that writes into its area, and every change to what it was drawn with, must make the runtime
// forget it, and operations beside it must not.
#include "platform/draw/remembered_drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "drawing_fixture.h"
#include "platform/draw/drawing_parts.h"

namespace fp {
namespace {

using RememberedDrawingTest = testing::DrawingTest;

// The drawing the tests remember: a 40 x 20 box at (100, 50) with a caption inside, as a
// toolbar button draws itself.
constexpr std::int32_t kX = 100, kY = 50, kW = 40, kH = 20;

void draw_remembered(std::int32_t fill, const std::string& caption) {
  testing::draw_and_remember(kX, kY, kW, kH, fill, caption);
}

bool shown(std::int32_t fill = 3, const std::string& caption = "Ab") {
  return testing::box_shown(kX, kY, kW, kH, fill, caption);
}

TEST_F(RememberedDrawingTest, OperationsBesideTheAreaKeepItAndOperationsIntoItForgetIt) {
  struct Case {
    const char* what;
    std::function<void()> operation;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, true},
      {"a box just left of it",
       [] { draw_line(60, 40, 99, 80, 4, LineType::filled_box, kSolid, false); }, true},
      {"a box just right of it",
       [] { draw_line(140, 40, 200, 80, 4, LineType::filled_box, kSolid, false); }, true},
      {"a box just above it",
       [] { draw_line(0, 0, 639, 49, 4, LineType::filled_box, kSolid, false); }, true},
      {"a box just below it",
       [] { draw_line(0, 70, 639, 479, 4, LineType::filled_box, kSolid, false); }, true},
      {"a clear of the rows below it",
       [] { draw_line(0, 70, 639, 479, 0, LineType::filled_box, kSolid, false); }, true},
      {"text ending just left of it", [] { draw_text(84, 52, "AB", 9); }, true},
      {"a line beside it across its rows",
       [] { draw_line(99, 0, 99, 479, 9, LineType::line, kSolid, false); }, true},
      {"a palette write",
       [] {
         set_palette_entries(3, std::vector<Rgb>{{1, 2, 3}});
       },
       true},
      {"a view set and reset without drawing",
       [] {
         set_view(0, 0, 50, 50, std::nullopt, std::nullopt);
         reset_view();
       },
       true},
      {"a box over one corner pixel",
       [] { draw_line(139, 69, 150, 90, 4, LineType::filled_box, kSolid, false); }, false},
      {"a clear of rows across it",
       [] { draw_line(0, 20, 639, 479, 0, LineType::filled_box, kSolid, false); }, false},
      {"text reaching one column into it", [] { draw_text(93, 52, "AB", 9); }, false},
      {"a box outline with one side inside it",
       [] { draw_line(120, 40, 160, 60, 9, LineType::box, kSolid, false); }, false},
      {"a slanted line through it",
       [] { draw_line(90, 40, 150, 80, 9, LineType::line, kSolid, false); }, false},
      {"a circle over it", [] { draw_circle(120, 60, 5, 9, 1.0, 0.0f, kFullCircle, true); }, false},
      {"an image put into it",
       [] {
         ImagePtr image = create_image(3, 3, OptColour(7), 0);
         put_image(130, 65, *image, 0, 0, 2, 2, false, BlitMode::copy);
       },
       false},
      {"a view filled over it",
       [] {
         set_view(130, 60, 200, 100, OptColour(1), std::nullopt);
         reset_view();
       },
       false},
      {"a view outlined across it",
       [] {
         set_view(120, 60, 200, 100, std::nullopt, OptColour(2));
         reset_view();
       },
       false},
      {"other text rows (the screen is cleared)", [] { set_text_rows(std::nullopt, 30); }, false},
      {"the glyph table handed out for writing", [] { glyph_table(); }, false},
      {"a new screen", [] { open_screen(640, 480, 8, 1, true, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_screen(640, 480, 8, 1, true, 0);
    set_text_rows(std::nullopt, 30);
    draw_remembered(3, "Ab");
    ASSERT_TRUE(shown());
    c.operation();
    EXPECT_EQ(shown(), c.kept);
  }
}

TEST_F(RememberedDrawingTest, OnlyTheSameAreaKeyFunctionAndStateFindIt) {
  draw_remembered(3, "Ab");
  EXPECT_TRUE(shown(3, "Ab"));
  EXPECT_FALSE(shown(11, "Ab")) << "another colour";
  EXPECT_FALSE(shown(3, "Ac")) << "another caption";
  EXPECT_FALSE(testing::box_shown(kX + 1, kY, kW, kH, 3, "Ab")) << "another place";
  EXPECT_FALSE(testing::box_shown(kX, kY, kW - 1, kH, 3, "Ab")) << "another size";
  const RememberedDraw other = [](const DrawingArea& area, const DrawingKey& key) {
    testing::box_face(area, key);
    draw_line(area.x, area.y, area.x, area.y, 9, LineType::line, kSolid, false);
  };
  EXPECT_FALSE(still_shown({kX, kY, kW, kH}, {3, "Ab"}, other)) << "another drawing";
  // Under a view or a logical window the same arguments land elsewhere.
  set_view(10, 10, 300, 300, std::nullopt, std::nullopt);
  EXPECT_FALSE(shown());
  reset_view();
  set_window(0, 0, 10, 10, true);
  EXPECT_FALSE(shown());
  reset_window();
  EXPECT_TRUE(shown()) << "nothing was drawn meanwhile";
  EXPECT_FALSE(testing::draw_and_remember(kX, kY, kW, kH, 3, "Ab")) << "left out while shown";
  EXPECT_TRUE(testing::draw_and_remember(kX, kY, kW, kH, 11, "Ab")) << "drawn for another key";
  EXPECT_FALSE(shown(3, "Ab")) << "replaced by the one drawn there since";
  EXPECT_TRUE(shown(11, "Ab"));
}

// The glyph table may be kept by the program and written long after it was handed out.
TEST_F(RememberedDrawingTest, AGlyphWrittenThroughAKeptTableForgetsTheDrawingsThatShowIt) {
  const std::span<std::uint8_t, 4096> glyphs = glyph_table();
  draw_remembered(3, "Ab");
  ASSERT_TRUE(shown());
  glyphs[std::size_t{'z'} * 16 + 5] ^= 0x18;
  EXPECT_TRUE(shown()) << "a glyph the drawing does not show";
  glyphs[std::size_t{'b'} * 16 + 5] ^= 0x18;
  EXPECT_FALSE(shown()) << "a glyph of its caption";
  EXPECT_TRUE(testing::draw_and_remember(kX, kY, kW, kH, 3, "Ab"));
  EXPECT_TRUE(shown()) << "remembered with the new glyph";
  glyphs[std::size_t{'b'} * 16 + 5] ^= 0x18;
  EXPECT_FALSE(shown()) << "and forgotten when it changes back";
}

// Drawings for ADrawingIsRememberedOnlyWhenItStayedInsideItsArea, each a plain function.
void box_then_glyph_hand_out(const DrawingArea& area, const DrawingKey& key) {
  testing::box_face(area, key);
  glyph_table();
}

struct Thrown {};

void box_then_throw(const DrawingArea& area, const DrawingKey& key) {
  testing::box_face(area, key);
  throw Thrown{};
}

// Draws text at the top left corner, then the remembered drawing inside this one.
void text_then_inner_drawing(const DrawingArea&, const DrawingKey&) {
  draw_text(0, 0, "X", std::nullopt);
  draw_remembered(3, "Ab");
  EXPECT_FALSE(shown()) << "the outer drawing's text counts against the inner one";
}

TEST_F(RememberedDrawingTest, ADrawingIsRememberedOnlyWhenItStayedInsideItsArea) {
  const DrawingArea area{kX, kY, kW, kH};
  // The caption runs past the box: its last glyphs lie outside the area.
  draw_remembered(3, "Abcdefgh");
  EXPECT_FALSE(shown(3, "Abcdefgh"));
  // The glyphs may have changed while it was drawn.
  EXPECT_TRUE(draw_unless_shown(area, {3, ""}, box_then_glyph_hand_out));
  EXPECT_FALSE(still_shown(area, {3, ""}, box_then_glyph_hand_out));
  // Drawn under a view.
  set_view(0, 0, 639, 479, std::nullopt, std::nullopt);
  draw_remembered(3, "Ab");
  reset_view();
  EXPECT_FALSE(shown());
  // A drawing inside another is watched as part of it: what the outer one wrote before it
  // counts against the inner one, and all the inner one wrote counts toward the outer one.
  const DrawingArea outer{0, 0, kX + kW, kY + kH};
  EXPECT_TRUE(draw_unless_shown(outer, {7, "outer"}, text_then_inner_drawing));
  EXPECT_TRUE(still_shown(outer, {7, "outer"}, text_then_inner_drawing));
}

// A drawing that never finishes must not leave the watch open: every later drawing would be
// taken in as part of it, and none remembered again.
TEST_F(RememberedDrawingTest, AnUnfinishedDrawingLeavesRememberingWorking) {
  EXPECT_THROW(draw_unless_shown({kX, kY, kW, kH}, {3, ""}, box_then_throw), Thrown);
  EXPECT_FALSE(still_shown({kX, kY, kW, kH}, {3, ""}, box_then_throw));
  draw_text(0, 0, "X", std::nullopt);  // outside the area, after the unfinished one
  draw_remembered(3, "Ab");
  EXPECT_TRUE(shown());
  // The bracket it began is closed too: another thread may take the frame lock.
  bool locked = false;
  std::thread([&] {
    locked = drawing_parts().lock.frame_mutex.try_lock();
    if (locked) drawing_parts().lock.frame_mutex.unlock();
  }).join();
  EXPECT_TRUE(locked);
}

TEST_F(RememberedDrawingTest, MoreDrawingsThanSlotsForgetTheOldestNeverAWrongOne) {
  for (std::int32_t i = 0; i < 12; ++i) testing::draw_and_remember(i * 10, 0, 10, 10, i, "");
  // The newest eight are found; the four before them gave up their slots.
  for (std::int32_t i = 0; i < 12; ++i)
    EXPECT_EQ(testing::box_shown(i * 10, 0, 10, 10, i, ""), i >= 4) << "drawing " << i;
  draw_line(115, 5, 115, 5, 1, LineType::line, kSolid, false);
  EXPECT_FALSE(testing::box_shown(110, 0, 10, 10, 11, ""));
  EXPECT_TRUE(testing::box_shown(100, 0, 10, 10, 10, ""));
}

// Among random drawing, three remembered drawings are repeated, each left out whenever the
// runtime says the screen still shows it. Each time it is left out, drawing it all the same
// must not change a single pixel.
TEST_F(RememberedDrawingTest, ALeftOutDrawingNeverDiffersFromDrawingIt) {
  std::int32_t left_out = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    open_screen(640, 480, 8, 1, true, 0);
    set_text_rows(std::nullopt, 30);
    std::mt19937 random(seed);
    const auto coordinate = [&](std::int32_t side) {
      return static_cast<double>(static_cast<std::int32_t>(random() % (side + 40)) - 20);
    };
    for (int op = 0; op < 400; ++op) {
      const std::int32_t which = static_cast<std::int32_t>(random() % 3);
      const std::int32_t x = 20 + which * 60, y = 30 + which * 7;  // side by side
      const std::int32_t fill = static_cast<std::int32_t>(random() % 2) * 3;
      const std::string caption = random() % 4 ? "Ab" : "AB";
      switch (random() % 8) {
        case 0:
          draw_line(coordinate(640), coordinate(100), coordinate(640), coordinate(100),
                    static_cast<std::int32_t>(random() % 4), LineType::filled_box, kSolid, false);
          break;
        case 1:
          draw_text(coordinate(640), coordinate(100), "xy",
                    static_cast<std::int32_t>(random() % 4));
          break;
        case 2:
          draw_line(coordinate(640), coordinate(100), coordinate(640), coordinate(100), 5,
                    LineType::line, kSolid, false);
          break;
        case 3:
          if (random() % 8 == 0) glyph_table()[static_cast<std::size_t>('b') * 16 + 5] ^= 0x18;
          break;
        default:
          if (!testing::box_shown(x, y, 40, 20, fill, caption)) {
            EXPECT_TRUE(testing::draw_and_remember(x, y, 40, 20, fill, caption));
            break;
          }
          ++left_out;
          const std::vector<std::uint8_t> before = drawing_parts().screen.pixels;
          ASSERT_FALSE(testing::draw_and_remember(x, y, 40, 20, fill, caption));
          testing::draw_box_anyway(x, y, 40, 20, fill, caption);
          ASSERT_EQ(drawing_parts().screen.pixels, before)
              << "seed " << seed << ", operation " << op;
      }
    }
  }
  EXPECT_GT(left_out, 100) << "the drawings were left out too seldom to show anything";
}

}  // namespace
}  // namespace fp
