// The presentation step into a window that shows the screen at a whole factor with borders:
// every window pixel of the picture is the 1x frame's pixel (x div N, y div N), the borders are
// never written, and a step converts only rows that changed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "tests/platform/memory_screen.h"

namespace fp {
namespace {

constexpr std::int32_t kW = 8;
constexpr std::int32_t kH = 6;
constexpr std::uint32_t kBorder = 0xDEADBEEF;

// A window surface of the picture plus borders, offering its rows at a factor.
struct ScaledWindow final : PresentTarget {
  ScaledWindow(std::int32_t scale, std::int32_t left, std::int32_t top)
      : scale(scale),
        left(left),
        top(top),
        pitch(kW * scale + 2 * left + 1),
        surface(pitch * static_cast<std::size_t>(kH * scale + 2 * top + 1), kBorder) {}
  DirectRows direct_rows(std::int32_t, std::int32_t) override {
    DirectRows rows{surface.data() + static_cast<std::size_t>(top) * pitch + left, pitch, fresh,
                    scale};
    fresh = false;
    return rows;
  }
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    EXPECT_EQ(rgb, nullptr) << "the rows went into the surface";
    shown.assign(changed.begin(), changed.end());
  }
  void deliver_input(Runtime&) override {}
  std::uint32_t at(std::int32_t x, std::int32_t y) const {
    return surface[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
  }

  std::int32_t scale, left, top;
  std::size_t pitch;
  std::vector<std::uint32_t> surface;
  bool fresh = true;
  std::vector<RowSpan> shown;
};

struct Sink final : PresentTarget {
  void show_rows(const std::uint32_t*, std::span<const RowSpan>) override {}
  void deliver_input(Runtime&) override {}
};

TEST(ScaledPresentation, EveryBlockShowsItsScreenPixelAndTheBordersStayUntouched) {
  struct Case {
    std::int32_t scale, left, top;
  };
  for (const Case c : {Case{1, 0, 0}, Case{2, 3, 1}, Case{3, 0, 2}, Case{5, 1, 0}, Case{8, 2, 2}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    // Twin screens get the same drawing; the 1x presenter's own frame is the reference.
    Runtime screens[2];
    for (Runtime& rt : screens) test::set_up_memory_screen(rt, kW, kH);
    Presenter scaled, plain;
    ScaledWindow window(c.scale, c.left, c.top);
    Sink sink;
    std::mt19937 random(static_cast<unsigned>(c.scale));
    for (int round = 0; round < 60; ++round) {
      const int x = static_cast<int>(random() % kW);
      const int y = static_cast<int>(random() % kH);
      const auto colour = static_cast<std::uint8_t>(random() % 16);
      for (Runtime& rt : screens) {
        rt.screen.pixels[static_cast<std::size_t>(y * kW + x)] = colour;
        rt.screen.row_changed[static_cast<std::size_t>(y)] = 1;
        if (round % 17 == 5) {
          rt.screen.palette[colour].b ^= 0x20;
          rt.screen.palette_changed = true;
        }
      }
      if (round % 13 == 7) {
        scaled.show_again(window);
      } else {
        scaled.step(screens[0], window);
        plain.step(screens[1], sink);
      }
      for (std::int32_t wy = 0; wy < kH * c.scale + 2 * c.top + 1; ++wy) {
        for (std::int32_t wx = 0; wx < static_cast<std::int32_t>(window.pitch); ++wx) {
          const std::int32_t px = wx - c.left, py = wy - c.top;
          const bool on_picture = px >= 0 && py >= 0 && px < kW * c.scale && py < kH * c.scale;
          const std::uint32_t want =
              on_picture ? plain.rgb()[static_cast<std::size_t>((py / c.scale) * kW + px / c.scale)]
                         : kBorder;
          ASSERT_EQ(window.at(wx, wy), want)
              << "round " << round << " window pixel " << wx << "," << wy;
        }
      }
    }
  }
}

TEST(ScaledPresentation, AChangedScreenRowIsReportedAsItsScreenRowOnly) {
  Runtime rt;
  test::set_up_memory_screen(rt, kW, kH);
  Presenter presenter;
  ScaledWindow window(3, 1, 1);
  presenter.step(rt, window);
  // A row written over with other colours is converted again; the spans stay in screen rows,
  // and the window turns them into its own rows.
  const std::uint32_t before = window.at(1, 1 + 4 * 3);
  rt.screen.pixels[4 * kW] = 9;
  rt.screen.row_changed.assign(kH, 1);  // every row drawn, one really changed
  window.shown.clear();
  presenter.step(rt, window);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].first, 4);
  EXPECT_EQ(window.shown[0].last, 4);
  EXPECT_NE(window.at(1, 1 + 4 * 3), before);
  for (std::int32_t k = 0; k < 3; ++k) EXPECT_EQ(window.at(3, 1 + 4 * 3 + k), window.at(1, 13));
}

}  // namespace
}  // namespace fp
