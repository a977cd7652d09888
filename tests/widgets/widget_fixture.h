// A fresh headless 640 x 480 screen with known glyphs, a pointer set directly, and pixel
// readers for the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/screen_pixels.h"
#include "platform/input/input_parts.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "widgets/program_state.h"

namespace fp::test {

inline constexpr std::int32_t kScreenW = 640;
inline constexpr std::int32_t kScreenH = 480;
inline constexpr char kTopBarGlyph = '^';  // only the glyph's top row is set
inline constexpr char kBlankGlyph = ' ';   // nothing set; every other glyph is a full block

class WidgetTest : public ::testing::Test {
 public:
  void SetUp() override {
    reset_runtime("headless");
    open_screen(kScreenW, kScreenH, 8, 1, true, 0);
    set_text_rows(std::nullopt, 30);
    reset_program_state();
    // Block glyphs make a text's cells plain rectangles, independent of any font's shapes.
    auto glyphs = glyph_table();
    std::fill(glyphs.begin(), glyphs.end(), std::uint8_t{0xFF});
    const auto glyph = [&](char c) {
      return glyphs.subspan(16 * static_cast<unsigned char>(c), 16);
    };
    std::ranges::fill(glyph(kBlankGlyph), std::uint8_t{0});
    std::ranges::fill(glyph(kTopBarGlyph), std::uint8_t{0});
    glyph(kTopBarGlyph)[0] = 0xFF;
  }
  void TearDown() override { reset_runtime("headless"); }

  // Immediate: the next get_mouse sees it.
  static void set_mouse(std::int32_t x, std::int32_t y, std::int32_t buttons) {
    input_parts().state.place({x, y, 0, buttons, 0});
  }
  static void mouse_away() { input_parts().state.place(kMouseAway); }

  static int pixel(std::int32_t x, std::int32_t y) {
    return screen_pixels().pixels[static_cast<std::size_t>(y) * kScreenW + x];
  }

  // "" when every pixel of (x1, y1)-(x2, y2) is colour, else where the first one differs.
  static std::string rect_mismatch(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, int colour) {
    for (std::int32_t y = y1; y <= y2; ++y)
      for (std::int32_t x = x1; x <= x2; ++x)
        if (pixel(x, y) != colour) {
          std::ostringstream out;
          out << "pixel (" << x << ", " << y << ") is " << pixel(x, y) << ", not " << colour;
          return out.str();
        }
    return "";
  }

  // The rows y1..y2 of column x that have the colour, top to bottom.
  static std::vector<std::int32_t> rows_with(std::int32_t x, std::int32_t y1, std::int32_t y2,
                                             int colour) {
    std::vector<std::int32_t> rows;
    for (std::int32_t y = y1; y <= y2; ++y)
      if (pixel(x, y) == colour) rows.push_back(y);
    return rows;
  }

  // The columns x1..x2 of row y that have the colour, left to right.
  static std::vector<std::int32_t> columns_with(std::int32_t y, std::int32_t x1, std::int32_t x2,
                                                int colour) {
    std::vector<std::int32_t> columns;
    for (std::int32_t x = x1; x <= x2; ++x)
      if (pixel(x, y) == colour) columns.push_back(x);
    return columns;
  }

  // Rows (or columns) a..b as a list, to compare with rows_with / columns_with.
  static std::vector<std::int32_t> span(std::int32_t a, std::int32_t b) {
    std::vector<std::int32_t> out;
    for (std::int32_t v = a; v <= b; ++v) out.push_back(v);
    return out;
  }
};

}  // namespace fp::test
