/*
 * Checks that the presenter converts the palette-indexed screen to XRGB pixels and passes on only
 * the rows that need showing. The PresenterTest cases draw into the runtime's screen, call step,
 * and read the row spans a RecordingTarget noted and the colours in the presenter's own frame. The
 * PresenterDirectRows tests feed the same random drawing to two screens and two presenters, one
 * writing into rows its target offers, and compare the results after every round. Changed flags in
 * the screen carry the news from drawing to step, which clears them.
 */
#include "platform/present/presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/runtime.h"
#include "tests/platform/memory_screen.h"

namespace fp {
namespace {

constexpr std::int32_t kW = 8;
constexpr std::int32_t kH = 6;

// Notes which rows each show_rows call names and ignores the pixels, which the tests read from the
// presenter's rgb() instead. One step makes at most one entry in shows, holding all its spans;
// first and last are both inclusive.
struct RecordingTarget final : PresentTarget {
  std::vector<std::vector<std::pair<int, int>>> shows;
  int deliveries = 0;
  void show_rows(const std::uint32_t*, std::span<const RowSpan> changed) override {
    std::vector<std::pair<int, int>> spans;
    for (const RowSpan& s : changed) spans.emplace_back(s.first, s.last);
    shows.push_back(spans);
  }
  void deliver_input(Runtime&) override { ++deliveries; }
};

// The form the presenter's own frame uses, with the top byte 0: Rgb{1, 2, 3} becomes 0x010203.
std::uint32_t xrgb(const Rgb& c) {
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// A small screen in memory, already presented once, so each test starts from "nothing changed".
class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_screen(); }
  void TearDown() override { reset_runtime(); }

  void fresh_screen() {
    reset_runtime();
    Runtime& rt = runtime();
    rt.screen.width = kW;
    rt.screen.height = kH;
    rt.screen.pixels.assign(kW * kH, 0);
    // The presenter is not replaced here and may still hold the pixels of an earlier case in the
    // same test. Flagging every row makes the step below look at them all and bring its frame back
    // to colour 0.
    rt.screen.row_changed.assign(kH, 1);
    rt.screen.palette = default_palette();
    rt.screen.palette_changed = true;
    presenter.step(rt, target);
    // The step above counts as a show and a delivery, so both records are wiped before the test
    // proper.
    target.shows.clear();
    target.deliveries = 0;
  }

  // Passing false for flag changes the pixel without telling the presenter, as no drawing
  // operation should.
  void paint(int x, int y, std::uint8_t colour, bool flag = true) {
    Runtime& rt = runtime();
    rt.screen.pixels[y * kW + x] = colour;
    if (flag) rt.screen.row_changed[y] = 1;
  }

  Presenter presenter;
  RecordingTarget target;
};

TEST_F(PresenterTest, FirstStepSendsTheWholeFrame) {
  // SetUp's step has already cleared the row flags and the pixel below is set without one, so the
  // whole frame goes out only because this presenter has shown nothing before.
  Presenter fresh;
  runtime().screen.pixels[5 * kW + 7] = 4;
  fresh.step(runtime(), target);
  ASSERT_EQ(target.shows.size(), 1u);
  EXPECT_EQ(target.shows[0], (std::vector<std::pair<int, int>>{{0, kH - 1}}));
  EXPECT_EQ(fresh.rgb()[5 * kW + 7], xrgb(default_palette()[4]));
  EXPECT_EQ(fresh.rgb()[0], xrgb(default_palette()[0]));
}

TEST_F(PresenterTest, NothingChangedSendsNothingButStillDeliversInput) {
  presenter.step(runtime(), target);
  EXPECT_TRUE(target.shows.empty());
  EXPECT_EQ(target.deliveries, 1);
}

TEST_F(PresenterTest, SendsOnlyRowsThatReallyDiffer) {
  struct Case {
    const char* name;
    std::vector<int> changed_rows;    // painted and flagged
    std::vector<int> redrawn_rows;    // flagged, pixels as before
    std::vector<int> unflagged_rows;  // painted without a flag: not looked at
    std::vector<std::pair<int, int>> spans;
  };
  const Case cases[] = {
      {"one band", {2, 3}, {}, {}, {{2, 3}}},
      {"two bands", {0, 4, 5}, {}, {}, {{0, 0}, {4, 5}}},
      {"drawn but identical", {}, {1, 2}, {}, {}},
      {"identical row splits a band", {1, 3}, {2}, {}, {{1, 1}, {3, 3}}},
      {"unflagged change waits", {}, {}, {4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_screen();
    // The column follows the row, so row 5 is painted at pixel 5; the check further down reads the
    // same place.
    for (int y : c.changed_rows) paint(y % kW, y, 9);
    for (int y : c.redrawn_rows) runtime().screen.row_changed[y] = 1;
    for (int y : c.unflagged_rows) paint(0, y, 9, false);
    presenter.step(runtime(), target);
    if (c.spans.empty()) {
      EXPECT_TRUE(target.shows.empty());
    } else {
      ASSERT_EQ(target.shows.size(), 1u);
      EXPECT_EQ(target.shows[0], c.spans);
    }
    for (int y : c.changed_rows) {
      EXPECT_EQ(presenter.rgb()[y * kW + y % kW], xrgb(default_palette()[9]));
    }
    // The frame still has colour 0 here, which is black in the default palette.
    for (int y : c.unflagged_rows) EXPECT_EQ(presenter.rgb()[y * kW], 0u);
    // Flags are cleared for redrawn rows too, even when comparing them found no difference and
    // nothing was sent.
    for (auto flag : runtime().screen.row_changed) EXPECT_EQ(flag, 0);
  }
}

TEST_F(PresenterTest, PaletteChangeRecoloursEveryRow) {
  Runtime& rt = runtime();
  paint(3, 1, 7, false);  // an unflagged change goes out with the recolouring too
  rt.screen.palette[0] = Rgb{1, 2, 3};
  rt.screen.palette_changed = true;
  presenter.step(rt, target);
  ASSERT_EQ(target.shows.size(), 1u);
  EXPECT_EQ(target.shows[0], (std::vector<std::pair<int, int>>{{0, kH - 1}}));
  EXPECT_FALSE(rt.screen.palette_changed);
  // The last pixel was never painted, so it has index 0 and takes the new colour.
  EXPECT_EQ(presenter.rgb()[kH * kW - 1], 0x010203u);
  EXPECT_EQ(presenter.rgb()[1 * kW + 3], xrgb(default_palette()[7]));
}

TEST_F(PresenterTest, PaletteRewrittenWithTheSameColoursRecoloursNothing) {
  Runtime& rt = runtime();
  paint(2, 4, 9);
  rt.screen.palette_changed = true;  // as a previewed BMP marks it every frame
  presenter.step(rt, target);
  ASSERT_EQ(target.shows.size(), 1u);
  EXPECT_EQ(target.shows[0], (std::vector<std::pair<int, int>>{{4, 4}}));
  EXPECT_FALSE(rt.screen.palette_changed);
}

TEST_F(PresenterTest, ScreenSizeChangeResendsEverything) {
  Runtime& rt = runtime();
  rt.screen.width = 4;
  rt.screen.height = 3;
  rt.screen.pixels.assign(12, 10);
  // No row is flagged and the palette is not marked, so the new size alone must cause rows 0 to 2
  // to be sent.
  rt.screen.row_changed.assign(3, 0);
  presenter.step(rt, target);
  EXPECT_EQ(presenter.width(), 4);
  EXPECT_EQ(presenter.height(), 3);
  ASSERT_EQ(target.shows.size(), 1u);
  EXPECT_EQ(target.shows[0], (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(presenter.rgb()[11], xrgb(default_palette()[10]));
}

// A window that offers its own rows to convert into, or takes copies of the presenter's frame,
// as the window back-end does with an XRGB8888 surface or another one.
struct WindowTarget final : PresentTarget {
  // Three pixels wider than the picture: row 2 starts at 22, not 16, so stepping by the width
  // instead of the pitch would put rows in the wrong place.
  static constexpr std::size_t kPitch = kW + 3;
  std::vector<std::uint32_t> surface = std::vector<std::uint32_t>(kPitch * kH, 0xDEADBEEF);
  bool offer = true;
  // True while the surface holds no picture yet. Whichever way the surface gets filled first,
  // through direct_rows or show_rows, sets it to false.
  bool fresh = true;
  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    // An empty answer declines, and the picture then has to arrive through show_rows.
    if (!offer || width > kW || height > kH) return {};
    const DirectRows rows{surface.data(), kPitch, fresh};
    fresh = false;
    return rows;
  }
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    // Without a frame there is nothing to copy, and fresh stays as it is.
    if (rgb == nullptr) return;
    if (fresh) changed = std::span(&all, 1);  // a new surface holds nothing yet
    fresh = false;
    for (const RowSpan& span : changed) {
      for (int y = span.first; y <= span.last; ++y)
        std::copy_n(rgb + y * kW, kW, surface.data() + y * kPitch);
    }
  }
  void deliver_input(Runtime&) override {}
  // A member rather than a local, because the span made in show_rows points at it.
  const RowSpan all{0, kH - 1};
};

TEST(PresenterDirectRows, WindowShowsWhatTheOwnFrameShowsThroughEverySwitch) {
  // Twin screens get the same drawing (marked, as drawing marks it); one presenter converts into
  // the window's rows (or not, as the window offers), the other only into its own frame.
  Runtime screens[2];
  for (Runtime& rt : screens) test::set_up_memory_screen(rt, kW, kH);
  Presenter direct, plain;
  WindowTarget window;
  RecordingTarget recording;
  // Both presenters show their first frame before the loop, so even a round that only calls
  // show_again has a picture to compare.
  direct.step(screens[0], window);
  plain.step(screens[1], recording);
  std::mt19937 random(8);
  for (int round = 0; round < 400; ++round) {
    const unsigned what = random() % 10;
    const int x = static_cast<int>(random() % kW);
    const int y = static_cast<int>(random() % kH);
    // Only four colours, so repainting a pixel with the colour it has comes up often, and so does
    // a palette change to a colour in use.
    const auto colour = static_cast<std::uint8_t>(random() % 4);
    for (Runtime& rt : screens) {
      rt.screen.pixels[static_cast<std::size_t>(y * kW + x)] = colour;
      rt.screen.row_changed[static_cast<std::size_t>(y)] = 1;
      if (what == 0) {
        // Flipping one bit means a second change to the same entry brings the old colour back.
        rt.screen.palette[colour].g ^= 0x40;
        rt.screen.palette_changed = true;
      }
    }
    if (random() % 8 == 0) window.offer = !window.offer;
    if (what == 2 && window.offer) {  // the window got a new surface
      // The old picture is overwritten, so the next show must fill every row and not just the one
      // painted in this round.
      std::fill(window.surface.begin(), window.surface.end(), 0xDEADBEEF);
      window.fresh = true;
    }
    if (what == 3) {
      // Neither presenter steps in this round. The drawing above stays flagged on both screens for
      // a later step, and the window must match the plain presenter's previous frame, even if the
      // offer was just switched or the surface replaced.
      direct.show_again(window);
    } else {
      direct.step(screens[0], window);
      plain.step(screens[1], recording);
    }
    for (int row = 0; row < kH; ++row) {
      for (int column = 0; column < kW; ++column) {
        // The two sides have different row lengths: column 3 of row 2 is element 25 of the surface
        // and element 19 of the frame.
        ASSERT_EQ(window.surface[static_cast<std::size_t>(row) * WindowTarget::kPitch + column],
                  plain.rgb()[static_cast<std::size_t>(row * kW + column)])
            << "round " << round << " pixel " << column << "," << row;
      }
    }
  }
}

// A canvas that takes its rows as R, G, B, 255 bytes, as the browser back-end's does.
struct CanvasTarget final : PresentTarget {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kW * kH, 0xDEADBEEF);
  bool fresh = true;
  DirectRows direct_rows(std::int32_t, std::int32_t) override {
    const DirectRows rows{pixels.data(), kW, fresh, 1, true};
    fresh = false;
    return rows;
  }
  // Nothing to copy: the presenter has converted straight into pixels.
  void show_rows(const std::uint32_t*, std::span<const RowSpan>) override {}
  void deliver_input(Runtime&) override {}
};

TEST(PresenterDirectRows, CanvasBytesAreTheOwnFramesColoursInRgbaOrder) {
  // Drawing with indices below 16 and above (the fast conversion and the table), palette
  // changes among them.
  Runtime screens[2];
  for (Runtime& rt : screens) test::set_up_memory_screen(rt, kW, kH);
  Presenter direct, plain;
  CanvasTarget canvas;
  RecordingTarget recording;
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    const int x = static_cast<int>(random() % kW);
    const int y = static_cast<int>(random() % kH);
    const auto colour =
        static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 256 : random() % 16);
    const bool recolour = random() % 10 == 0;
    for (Runtime& rt : screens) {
      // The run stops at the end of the row: from x = 5 it covers 3 pixels. Only row y is touched,
      // so flagging that one row is enough.
      std::fill_n(rt.screen.pixels.begin() + y * kW + x, std::min(kW - x, 40), colour);
      rt.screen.row_changed[static_cast<std::size_t>(y)] = 1;
      if (recolour) {
        // The entry may also colour pixels in rows without a flag, which must be converted again.
        rt.screen.palette[colour].r ^= 0x21;
        rt.screen.palette_changed = true;
      }
    }
    direct.step(screens[0], canvas);
    plain.step(screens[1], recording);
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
      const std::uint32_t xrgb = plain.rgb()[i];
      const std::uint8_t want[4] = {static_cast<std::uint8_t>(xrgb >> 16),
                                    static_cast<std::uint8_t>(xrgb >> 8),
                                    static_cast<std::uint8_t>(xrgb), 0xFF};
      std::uint8_t got[4];
      // Comparing bytes in memory keeps the check independent of the machine's byte order: a frame
      // value of 0x010203 must appear as 1, 2, 3, 255.
      std::memcpy(got, &canvas.pixels[i], sizeof got);
      ASSERT_EQ(std::memcmp(got, want, 4), 0) << "round " << round << " pixel " << i;
    }
  }
}

TEST(ConvertRow, MapsEveryIndexThroughTheTable) {
  std::array<std::uint32_t, 256> lut{};
  std::vector<std::uint8_t> src(256 + 7);
  // No two entries are alike, and the top byte runs through 0, 1, 2, so it must be copied too:
  // entry 4 is 0x01040404.
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = 0x01000000u * (i % 3) + 0x10101u * i;
  // Indices run down from 255 to 0, then the cast wraps them to 255 again, ending at 249. The 263
  // pixels are no multiple of 16, so a converter working in blocks has a tail left to do.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint32_t> dst(src.size());
  convert_row(src.data(), dst.data(), dst.size(), lut);
  for (std::size_t i = 0; i < src.size(); ++i) EXPECT_EQ(dst[i], lut[src[i]]) << i;
}

}  // namespace
}  // namespace fp
