// A fresh headless 640 x 480 screen for pixel tests, and a compact way to read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/screen_pixels.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"

namespace fp::testing {

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_runtime("headless");
    open_screen(640, 480, 8, 1, true, 0);
  }
  void TearDown() override { reset_runtime("headless"); }

 public:
  static std::uint8_t pixel(std::int32_t x, std::int32_t y) {
    return screen_pixels().pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
  }

  // Rows y1..y2 of columns x1..x2, one character per pixel: the colour as a hex digit for
  // 0-15, '*' for any other colour.
  static std::vector<std::string> region(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                         std::int32_t y2) {
    std::vector<std::string> rows;
    for (std::int32_t y = y1; y <= y2; ++y) {
      std::string row;
      for (std::int32_t x = x1; x <= x2; ++x) {
        const std::uint8_t c = pixel(x, y);
        row += c < 16 ? "0123456789abcdef"[c] : '*';
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Fills the whole screen with one colour, outside any view.
  static void fill_screen(std::int32_t colour) {
    reset_window();
    reset_view();
    draw_line(0, 0, 639, 479, colour, LineType::filled_box, kSolid, false);
  }

  static void clear_row_marks() {
    std::fill(screen_pixels().row_changed.begin(), screen_pixels().row_changed.end(), 0);
  }
};

// A box filled with key.value over the area and the caption key.text 4 pixels in, as a
// toolbar button draws itself.
inline void box_face(const DrawingArea& area, const DrawingKey& key) {
  draw_line(area.x, area.y, area.x + area.w - 1, area.y + area.h - 1,
            static_cast<std::int32_t>(key.value), LineType::filled_box, kSolid, false);
  draw_text(area.x + 4, area.y + 2, std::string(key.text), std::nullopt);
}

// The w x h box at (x, y) with its caption, drawn and remembered unless the screen still shows
// it; true when drawn.
inline bool draw_and_remember(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                              std::int32_t fill, const std::string& caption) {
  return draw_unless_shown({x, y, w, h}, {fill, caption}, box_face);
}

inline bool box_shown(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      std::int32_t fill, const std::string& caption) {
  return still_shown({x, y, w, h}, {fill, caption}, box_face);
}

// The same box drawn as draw_and_remember draws it, neither asking nor remembering.
inline void draw_box_anyway(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            std::int32_t fill, const std::string& caption) {
  lock_screen();
  box_face({x, y, w, h}, {fill, caption});
  unlock_screen(-1, -1);
}

}  // namespace fp::testing
