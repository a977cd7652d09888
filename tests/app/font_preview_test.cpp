#include "widgets/font_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/draw/screen_pixels.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "support.h"
#include "widgets/program_state.h"

namespace fp {
namespace {

using test::Bytes;

// The dialog's pane: (440, 90), 170 x 300; its strips land on pixel (442, 92 + 8 k).
constexpr std::int32_t kLeft = 440;
constexpr std::int32_t kTop = 90;
constexpr std::int32_t kStripX = 442;
constexpr std::int32_t kStripY = 92;

std::uint8_t pattern_a(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 14);
}
std::uint8_t pattern_b(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(16 + (x + y * 5) % 200);
}

class FontPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::open_test_screen();
    // Something under the pane, so that its clearing shows.
    draw_line(0, 0, 639, 479, 5, LineType::filled_box, kSolid, false);
  }
  void TearDown() override { reset_runtime(); }

  static std::uint8_t pixel(std::int32_t x, std::int32_t y) {
    return screen_pixels().pixels[static_cast<std::size_t>(y * 640 + x)];
  }
  static void preview(const std::string& name) { font_preview(420, 30, 170, 300, 20, 60, name); }

  // The pane: framed in 7, the three strips of the pattern (rows 1-8 of columns 0-383), 0
  // elsewhere; a null pattern means an empty pane.
  static void expect_pane(const test::PixelFn& pattern) {
    for (std::int32_t y = kTop - 1; y <= kTop + 300; ++y)
      for (std::int32_t x = kLeft - 1; x <= kLeft + 170; ++x) {
        std::uint8_t want = 0;
        const bool frame = x == kLeft - 1 || x == kLeft + 170 || y == kTop - 1 || y == kTop + 300;
        const std::int32_t u = x - kStripX;
        const std::int32_t v = y - kStripY;
        if (frame) {
          want = 7;
        } else if (pattern && u >= 0 && u < 128 && v >= 0 && v < 24) {
          want = pattern(u + 128 * (v / 8), 1 + v % 8);
        }
        ASSERT_EQ(pixel(x, y), want) << "at " << x << "," << y;
      }
  }

  test::TempDir dir_;
  test::ChangeDir cd_{dir_.path()};
};

TEST_F(FontPreviewTest, FirstCallWithNoNameShowsAnEmptyFramedPane) {
  preview("");
  expect_pane(nullptr);
  EXPECT_EQ(g_preview_name, "");
  EXPECT_EQ(pixel(kLeft - 2, kTop), 5);  // nothing outside the frame
}

TEST_F(FontPreviewTest, AnEmptyNameShowsTheLastNonEmptyOne) {
  test::write_file(dir_ / "a.fnt", test::block_image(pattern_a));
  test::write_file(dir_ / "b.fnt", test::block_image(pattern_b));
  preview("a.fnt");
  expect_pane(pattern_a);
  preview("b.fnt");
  preview("");
  EXPECT_EQ(g_preview_name, "b.fnt");
  expect_pane(pattern_b);
}

TEST_F(FontPreviewTest, NamesAreOpenedRelativeToTheWorkingDirectory) {
  test::fs::create_directory(dir_ / "fonts");
  test::write_file(dir_ / "fonts" / "only-here.fnt", test::block_image(pattern_a));
  preview("only-here.fnt");
  expect_pane(nullptr);
  preview("fonts/only-here.fnt");
  expect_pane(pattern_a);
}

TEST_F(FontPreviewTest, AFileChangedOnDiskShowsItsNewStateOnTheNextCall) {
  test::write_file(dir_ / "a.fnt", test::block_image(pattern_a));
  preview("a.fnt");
  test::write_file(dir_ / "a.fnt", test::block_image(pattern_b));
  preview("a.fnt");
  expect_pane(pattern_b);
  test::fs::remove(dir_ / "a.fnt");
  preview("");
  expect_pane(nullptr);
}

TEST_F(FontPreviewTest, ABitmapWithColoursRecoloursTheScreenForGood) {
  auto colours = test::default_colours();
  colours[3] = {200, 100, 50};
  colours[15] = {10, 20, 30};
  test::write_file(dir_ / "p.bmp", test::bmp4(colours, [](std::int32_t x, std::int32_t y) {
                     return static_cast<std::uint8_t>((x + y) % 16);
                   }));
  test::write_file(dir_ / "a.fnt", test::block_image(pattern_a));
  preview("p.bmp");
  expect_pane(
      [](std::int32_t x, std::int32_t y) { return static_cast<std::uint8_t>((x + y) % 16); });
  EXPECT_EQ(screen_pixels().palette[3], (Rgb{200, 100, 50}));
  EXPECT_EQ(screen_pixels().palette[15], (Rgb{10, 20, 30}));
  EXPECT_EQ(screen_pixels().palette[16], default_palette()[16]);

  preview("a.fnt");  // a block file brings no colours: the changed ones stay
  expect_pane(pattern_a);
  EXPECT_EQ(screen_pixels().palette[3], (Rgb{200, 100, 50}));
}

// An origin at the end of the 32-bit range: the sum is taken in 64 bits (no overflow), the pane
// lands off the screen and nothing is drawn.
TEST_F(FontPreviewTest, AnOriginAtTheEndOfTheRangeDrawsNothing) {
  const std::vector<std::uint8_t> before = screen_pixels().pixels;
  font_preview(1, 1, 170, 300, INT32_MAX, INT32_MAX, "");
  font_preview(-1, -1, 170, 300, INT32_MIN, INT32_MIN, "");
  EXPECT_TRUE(screen_pixels().pixels == before);
}

// The file's bytes kept between frames must show what reading it afresh shows, pixel for pixel
// and colour for colour, through every kind of change to the file.
TEST_F(FontPreviewTest, AKeptFileShowsWhatAFreshReadShowsThroughEveryChange) {
  const test::fs::path file = dir_ / "a.fnt";
  const auto stamp = [&] {
    FileStamp s;
    return stamp_of(file.string(), s) == 0 ? s.changed_ns : 0;
  };
  // As any real change some time later: a write within one step of the file system's clock
  // may leave the stamp as it was (a fresh file is never kept for that reason).
  const auto change = [&](const std::function<void()>& what) {
    const std::int64_t before = stamp();
    for (int i = 0; i < 200; ++i) {
      what();
      if (stamp() != before || stamp() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the file's stamp did not change";
  };
  auto colours = test::default_colours();
  const auto recoloured = [&](std::uint8_t seed) {
    for (std::size_t i = 0; i < colours.size(); ++i)
      colours[i] = {static_cast<std::uint8_t>(seed + 9 * i), static_cast<std::uint8_t>(seed * i),
                    static_cast<std::uint8_t>(200 - i)};
    return test::bmp4(colours, [seed](std::int32_t x, std::int32_t y) {
      return static_cast<std::uint8_t>((x + y + seed) % 16);
    });
  };
  const std::vector<std::function<void()>> changes = {
      [&] { test::write_file(file, test::block_image(pattern_a)); },
      [&] { test::write_file(file, test::block_image(pattern_b)); },  // same size
      [&] { test::write_file(file, recoloured(1)); },
      [&] { test::write_file(file, recoloured(2)); },
      [&] {
        test::write_file(dir_ / "next", test::block_image(pattern_a));
        test::fs::rename(dir_ / "next", file);
      },
      [&] { test::fs::remove(file); },
      [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
      [&] {
        test::fs::remove(file);
        test::write_file(file, recoloured(3));
      },
  };
  for (std::size_t step = 0; step < changes.size(); ++step) {
    SCOPED_TRACE(step);
    // Kept: files look settled long ago, so a frame keeps what it read.
    g_preview_file.clock = [] { return realtime_ns() + 100 * kSettledNs; };
    preview("a.fnt");
    change(changes[step]);
    const Palette before = screen_pixels().palette;
    preview("a.fnt");  // the first frame after the change
    const std::vector<std::uint8_t> kept_pixels = screen_pixels().pixels;
    const Palette kept_palette = screen_pixels().palette;
    screen_pixels().palette = before;
    preview("a.fnt");  // and one that may decode what the frame before kept
    ASSERT_EQ(kept_pixels, screen_pixels().pixels);
    ASSERT_EQ(kept_palette, screen_pixels().palette);
    // Fresh: nothing kept before the frame.
    screen_pixels().palette = before;
    g_preview_file = LoadCache{};
    preview("a.fnt");
    ASSERT_EQ(kept_pixels, screen_pixels().pixels);
    ASSERT_EQ(kept_palette, screen_pixels().palette);
  }
}

}  // namespace
}  // namespace fp
