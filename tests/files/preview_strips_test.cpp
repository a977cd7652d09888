// A block file read into the preview's Image and copied out as the preview's three strips:
// whatever header the file brings, the copy stays inside the buffer and the pane.
#include <gtest/gtest.h>

#include "files/load_block.h"
#include "platform/draw/view.h"
#include "tests/files/loader_fixture.h"

namespace fp::testing {
namespace {

// The pane covers x 440 to 609 and y 90 to 389, well inside the 640 x 480 screen, so a stray write
// on any side lands on pixels the test can read.
constexpr std::int32_t kLeft = 440, kTop = 90, kWidth = 170, kHeight = 300;

// The preview's steps: pane, fresh 512 x 9 Image, load, three strips.
void preview(const std::string& name) {
  set_view(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1, 0, 7);
  set_window(0, 0, kWidth - 1, kHeight - 1, true);
  ImagePtr image = create_image(512, 9, std::nullopt, 0);
  ASSERT_NE(image, nullptr);
  // The result is ignored on purpose: the strips are copied whatever the load made of the Image,
  // so a refused or odd header still reaches put_image.
  load_block(name, *image);
  // The 127 and 7 are last offsets, not sizes: each strip is 128 x 8 pixels, taken from image row
  // 1 down, so row 0 never shows.
  put_image(2, 2, *image, 0, 1, 127, 7, true, BlitMode::copy);
  put_image(2, 10, *image, 128, 1, 127, 7, true, BlitMode::copy);
  put_image(2, 18, *image, 256, 1, 127, 7, true, BlitMode::copy);
  destroy_image(image);
  reset_window();
  reset_view();
}

std::uint8_t screen(std::int32_t x, std::int32_t y) {
  return screen_pixels().pixels[static_cast<std::size_t>(y) * screen_pixels().width + x];
}

// Allows one pixel around the pane on each side: x 439 to 610, y 89 to 390.
bool inside_frame(std::int32_t x, std::int32_t y) {
  return x >= kLeft - 1 && x <= kLeft + kWidth && y >= kTop - 1 && y <= kTop + kHeight;
}

struct StripCase {
  const char* name;
  Bytes payload;
  std::uint32_t shown_columns;  // image columns 0.. that the strips must show exactly
  // When set, the whole pane must stay 0. With this false and shown_columns 0, a case checks only
  // that nothing lands outside the frame.
  bool draws_nothing;
  friend void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }
};

class PreviewStrips : public LoaderTest, public ::testing::WithParamInterface<StripCase> {};

Bytes ramp(std::size_t n) {
  Bytes b(n);
  // The period 251 does not divide the pitches: at pitch 512 each row starts 10 values further on,
  // so a copy from the wrong row shows.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 251 + 1);  // never 0
  return b;
}

TEST_P(PreviewStrips, StayInsideThePaneAndShowTheImage) {
  const StripCase& c = GetParam();
  const Bytes& payload = c.payload;
  preview(
      write("font.img", build_block(0xFE, static_cast<std::uint32_t>(payload.size()), payload)));

  for (std::int32_t y = 0; y < screen_pixels().height; ++y) {
    for (std::int32_t x = 0; x < screen_pixels().width; ++x) {
      if (!inside_frame(x, y)) {
        ASSERT_EQ(screen(x, y), 0) << x << "," << y;
      }
    }
  }

  // Two bytes of the pitch are enough for the cases that show columns (512 and 256). For the
  // legacy payloads this is pixel data, but their shown_columns is 0, so it goes unused.
  const std::uint32_t pitch = payload.size() >= 20 ? (payload[16] | payload[17] << 8) : 0;
  for (std::uint32_t x = 0; x < c.shown_columns; ++x) {
    for (std::uint32_t row = 1; row <= 8; ++row) {
      // Column 300 of row 1 is column 44 of the third strip: screen 486, 108, compared with
      // payload byte 32 + 512 + 300 = 844.
      const std::int32_t sx = kLeft + 2 + static_cast<std::int32_t>(x % 128);
      const std::int32_t sy =
          kTop + 2 + 8 * static_cast<std::int32_t>(x / 128) + static_cast<std::int32_t>(row) - 1;
      ASSERT_EQ(screen(sx, sy), payload[32 + row * pitch + x]) << x << "," << row;
    }
  }
  if (c.draws_nothing) {
    for (std::int32_t y = kTop; y < kTop + kHeight; ++y)
      for (std::int32_t x = kLeft; x < kLeft + kWidth; ++x) ASSERT_EQ(screen(x, y), 0);
  }
}

// The first word holds bpp in its low 3 bits and width above them, so 8191 is the widest that
// fits.
Bytes legacy(std::uint32_t bpp, std::uint32_t width, std::uint32_t height, std::size_t pixels) {
  Bytes b(4, 0);
  put_u16(b, 0, width << 3 | bpp);
  put_u16(b, 2, height);
  const Bytes px = ramp(pixels);
  b.insert(b.end(), px.begin(), px.end());
  return b;
}

// 384 columns are three full strips. In pitch_times_height_wraps the product 0x100010000 is cut to
// 0x10000 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewStrips,
    ::testing::Values(
        StripCase{"preview_image", image_payload(1, 512, 9, 512, ramp(4608)), 384, false},
        StripCase{"narrow_256x9", image_payload(1, 256, 9, 256, ramp(2304)), 256, false},
        StripCase{"bpp_0", image_payload(0, 512, 9, 512, ramp(4608)), 0, true},
        StripCase{"bpp_2", image_payload(2, 512, 9, 512, ramp(4608)), 0, true},
        StripCase{"bpp_3", image_payload(3, 512, 9, 512, ramp(4608)), 0, true},
        StripCase{"bpp_ffffffff", image_payload(0xFFFFFFFF, 512, 9, 512, ramp(4608)), 0, true},
        StripCase{"pitch_0_height_max", image_payload(1, 512, 0xFFFFFFFF, 0, ramp(512)), 0, false},
        StripCase{"pitch_times_height_wraps",
                  image_payload(1, 0x10000, 0x10001, 0x10000, ramp(4608)), 0, false},
        StripCase{"width_and_height_max",
                  image_payload(1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFF0, ramp(4608)), 0, false},
        StripCase{"longer_than_buffer", image_payload(1, 512, 100, 512, ramp(8000)), 0, false},
        StripCase{"legacy_8191x65535", legacy(1, 8191, 65535, 4000), 0, false},
        StripCase{"legacy_screen_depth", legacy(0, 8191, 65535, 4000), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fp::testing
