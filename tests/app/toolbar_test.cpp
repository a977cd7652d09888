#include "app/toolbar.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <vector>

#include "platform/draw/drawing_parts.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "platform/text/cp1251.h"
#include "support.h"

namespace fp {
namespace {

class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::open_test_screen();
    add_button(toolbar_, 1, cp1251("Открыть"), 16);
    add_button(toolbar_, 2, cp1251("Сохранить"), 16);
  }
  void TearDown() override { reset_runtime(); }

  static std::uint8_t pixel(std::int32_t x, std::int32_t y) {
    return drawing_parts().screen.pixels[static_cast<std::size_t>(y * 640 + x)];
  }

  // Every pixel of the button is its fill, or 15 where a glyph bit of its caption is set.
  static void expect_button(const Button& b, std::uint8_t fill) {
    // Read without glyph_table(), which would make the buttons' next frame draw them afresh.
    const std::uint8_t* const glyphs = drawing_parts().draw.text_fonts[2].glyphs;
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
      for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
        std::uint8_t want = fill;
        const std::int32_t col = x - b.x - 8;
        const std::int32_t row = y - b.y - 2;
        if (col >= 0 && row >= 0 && row < 16 &&
            static_cast<std::size_t>(col / 8) < b.caption.size()) {
          const auto code = static_cast<std::uint8_t>(b.caption[static_cast<std::size_t>(col / 8)]);
          if ((glyphs[code * 16u + static_cast<std::size_t>(row)] >> (col % 8)) & 1) want = 15;
        }
        ASSERT_EQ(pixel(x, y), want) << "at " << x << "," << y;
      }
  }

  std::array<Button, 2> toolbar_{};
};

TEST_F(ToolbarTest, MainToolbarLayout) {
  EXPECT_EQ(toolbar_[0].caption, cp1251("Открыть").str());
  const std::array<std::array<std::int32_t, 4>, 2> want{{{0, 0, 72, 20}, {72, 0, 88, 20}}};
  for (std::size_t i = 0; i < 2; ++i) {
    const Button& b = toolbar_[i];
    EXPECT_EQ((std::array<std::int32_t, 4>{b.x, b.y, b.w, b.h}), want[i]) << "button " << i + 1;
  }
}

TEST_F(ToolbarTest, HoverAndClickFollowTheMouseOfTheFrame) {
  struct Case {
    std::int32_t mx, my, mb;
    bool lit1, lit2;
    std::int32_t result;
  };
  const Case cases[] = {
      {71, 10, 0, true, false, -1},    // last column of button 1, no button down
      {71, 10, 1, true, false, 1},     //
      {72, 10, 1, false, true, 2},     // first column of button 2
      {159, 19, 1, false, true, 2},    // its bottom-right pixel
      {160, 10, 1, false, false, -1},  // right of both
      {10, 20, 1, false, false, -1},   // the row below the toolbar
      {0, 0, 1, true, false, 1},       //
      {10, 10, 2, true, false, -1},    // right button alone: lit, not clicked
      {10, 10, 4, true, false, -1},    // middle button alone
      {-1, -1, -1, false, false, -1},  // pointer away: bit 0 of -1 is set, but nothing is hit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mouse " << c.mx << "," << c.my << " buttons " << c.mb);
    EXPECT_EQ(poll_buttons(toolbar_, 2, c.mx, c.my, c.mb), c.result);
    expect_button(toolbar_[0], c.lit1 ? 3 : 0);
    expect_button(toolbar_[1], c.lit2 ? 3 : 0);
    EXPECT_EQ(pixel(10, 20), 0);  // nothing below the toolbar
    EXPECT_EQ(pixel(160, 0), 0);  // nor right of it
  }
}

TEST_F(ToolbarTest, EmptyCaptionIsSixteenPixelsWideWithNoText) {
  std::array<Button, 1> bar{};
  add_button(bar, 1, "", 16);
  EXPECT_EQ(bar[0].w, 16);
  EXPECT_EQ(bar[0].h, 20);
  EXPECT_EQ(draw_button(bar[0], 15, 19, 1), 1);
  expect_button(bar[0], 3);
  EXPECT_EQ(pixel(16, 5), 0);
}

TEST_F(ToolbarTest, OverlappingButtonsDrawInOrderAndTheHigherNumberWins) {
  const std::array<Button, 2> bar{{{"AAAA", 0, 0, 48, 20}, {"B", 20, 0, 40, 20}}};
  EXPECT_EQ(poll_buttons(bar, 2, 30, 10, 1), 2);
  expect_button(bar[1], 3);  // drawn last, over button 1's caption
  EXPECT_EQ(poll_buttons(bar, 2, 10, 10, 1), 1);
  expect_button(bar[1], 0);
}

// Buttons left undrawn while the screen still shows them: along random frames of the main loop,
// with the pointer wandering and now and then something drawn anywhere (as the dialog does over
// the toolbar), every frame ends on the same screen as when each button is drawn every frame.
TEST_F(ToolbarTest, ButtonsLeftOutWhileShownEndEveryFrameOnTheSameScreen) {
  const auto frames = [this](unsigned seed, bool draw_every_frame, std::int32_t* left_out) {
    test::open_test_screen();
    std::mt19937 random(seed);
    std::int32_t mx = 10, my = 10, mb = 0;
    std::vector<std::vector<std::uint8_t>> screens;
    for (int frame = 0; frame < 300; ++frame) {
      draw_line(0, 20, 639, 479, 0, LineType::filled_box, kSolid, false);
      switch (random() % 10) {
        case 0:
          draw_line(random() % 200, random() % 40, random() % 200, random() % 40,
                    static_cast<std::int32_t>(random() % 16), LineType::filled_box, kSolid, false);
          break;
        case 1:
          draw_text(random() % 200, random() % 30, "ab", static_cast<std::int32_t>(random() % 16));
          break;
        case 2:
          mx = static_cast<std::int32_t>(random() % 180) - 10;
          my = static_cast<std::int32_t>(random() % 30) - 5;
          break;
        case 3:
          mb = static_cast<std::int32_t>(random() % 2);
          break;
        default:
          break;
      }
      if (draw_every_frame) {
        glyph_table();  // makes the runtime forget what it remembered
      } else if (left_out != nullptr && mx >= 80 &&
                 still_shown({toolbar_[0].x, toolbar_[0].y, toolbar_[0].w, toolbar_[0].h},
                             {0, toolbar_[0].caption}, draw_button_face)) {
        ++*left_out;
      }
      poll_buttons(toolbar_, 2, mx, my, mb);
      // Only the rows above 40 are ever drawn on; the wipe clears the rest.
      const auto& pixels = drawing_parts().screen.pixels;
      screens.emplace_back(pixels.begin(), pixels.begin() + 40 * 640);
    }
    return screens;
  };
  std::int32_t left_out = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const auto drawn = frames(seed, true, nullptr);
    const auto remembered = frames(seed, false, &left_out);
    ASSERT_EQ(drawn.size(), remembered.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
      ASSERT_EQ(remembered[i], drawn[i]) << "seed " << seed << ", frame " << i;
  }
  EXPECT_GT(left_out, 100) << "button 1 was left out too seldom to show anything";
}

TEST_F(ToolbarTest, CountZeroDrawsNothing) {
  EXPECT_EQ(poll_buttons(toolbar_, 0, 10, 10, 1), -1);
  for (std::int32_t x = 0; x < 160; ++x) ASSERT_EQ(pixel(x, 5), 0);
}

}  // namespace
}  // namespace fp
