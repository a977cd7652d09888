// The change tracking (rows drawn since the last step, rows known to hold one colour, drawings
// remembered as still shown) must not change a single presented pixel: random drawing is
// presented once as the runtime tracks it and once with everything it knows forgotten before
// each operation, the plain path where every fill writes, every row is compared and every
// drawing is drawn. A third run lets the presenter rest whenever it can
// (platform/present/rest_watch.h): where it is still resting when a step would come, the picture it
// presented last must be the one that step would have shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "platform/draw/remembered_records.h"
#include "platform/platform.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"

namespace fp {
namespace {

constexpr std::int32_t kW = 96;
constexpr std::int32_t kH = 64;

struct FrameTarget final : PresentTarget {
  void show_rows(const std::uint32_t*, std::span<const RowSpan>) override {}
  void deliver_input(Runtime&) override {}
};

// What the runtime has learnt about its rows is dropped: every row counts as drawn on and as
// holding an unknown mix of colours, and no drawing is remembered as still shown. Written out
// here rather than through mark_rows_changed, so that a fault there cannot hide in both runs.
void forget_row_knowledge() {
  Runtime& rt = runtime();
  std::lock_guard lock(rt.lock.frame_mutex);
  std::fill(rt.screen.row_changed.begin(), rt.screen.row_changed.end(), kRowDrawn | kRowMarked);
  std::fill(rt.screen.row_one_colour.begin(), rt.screen.row_one_colour.end(), kNoOneColour);
  for (RememberedDrawing& d : rt.remembered->slots) d.held = false;
}

// One of three buttons, drawn as the toolbar draws them: left out while the screen still shows
// it (platform/draw/remembered_drawing.h), else drawn in its own bracket and remembered.
void repeated_drawing(std::mt19937& random) {
  const auto i = static_cast<std::int32_t>(random() % 3);
  const std::int32_t x = i * 30 - 4, y = i * 20 + 2, w = 30, h = 20;  // the first one off-screen
  const std::int32_t fill = random() % 2 ? 0 : 3;
  const std::string caption = random() % 3 ? "Ab" : "b";
  testing::draw_and_remember(x, y, w, h, fill, caption);
}

// Few colours, so that fills often meet rows that hold them already.
std::int32_t colour(std::mt19937& random) {
  static constexpr std::int32_t kColours[] = {0, 0, 0, 7, 15, 0x10C};
  return kColours[random() % std::size(kColours)];
}

// Coordinates around and across the screen's edges; whole rows are common.
double coordinate(std::mt19937& random, std::int32_t side) {
  switch (random() % 4) {
    case 0:
      return random() % 2 ? -5 : side + 5;
    case 1:
      return random() % 2 ? 0 : side - 1;
    default:
      return static_cast<double>(static_cast<std::int32_t>(random() % (side + 20)) - 10);
  }
}

// One random operation of every kind the program can draw with.
void random_operation(std::mt19937& random, std::int32_t& locks) {
  const double x1 = coordinate(random, kW), y1 = coordinate(random, kH);
  const double x2 = coordinate(random, kW), y2 = coordinate(random, kH);
  const std::int32_t c = colour(random);
  switch (random() % 15) {
    case 0:
      draw_line(x1, y1, x2, y2, c, LineType::line, random() % 3 ? kSolid : 0xF0F0, false);
      break;
    case 1:
      draw_line(x1, y1, x2, y2, c, LineType::box, kSolid, random() % 2 == 0);
      break;
    case 2:
    case 3:
      draw_line(x1, y1, x2, y2, c, LineType::filled_box, kSolid, false);
      break;
    case 4: {
      std::string text(random() % 6, 'A');
      for (char& ch : text) ch = static_cast<char>(random() % 256);
      draw_text(x1, y1, text, random() % 2 ? OptColour(c) : std::nullopt);
      break;
    }
    case 5:
      draw_circle(x1, y1, random() % 30, c, 1.0, 0.0f, kFullCircle, random() % 2 == 0);
      break;
    case 6: {
      const auto fill = random() % 3 ? OptColour(colour(random)) : std::nullopt;
      const auto border = random() % 2 ? OptColour(colour(random)) : std::nullopt;
      set_view(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1),
               static_cast<std::int32_t>(x2), static_cast<std::int32_t>(y2), fill, border);
      if (random() % 2) set_window(0, 0, 40, 30, random() % 2 == 0);
      break;
    }
    case 7:
      reset_window();
      reset_view();
      break;
    case 8: {
      const auto w = static_cast<std::int32_t>(1 + random() % kW);
      const auto h = static_cast<std::int32_t>(1 + random() % 8);
      ImagePtr image = create_image(w, h, OptColour(colour(random)), 0);
      for (std::size_t i = kImageHeaderSize; i < image->size(); i += 1 + random() % 7)
        image->bytes()[i] = static_cast<std::uint8_t>(colour(random));
      put_image(x1, y1, *image, 0, 0, w - 1, h - 1, false, BlitMode::copy);
      break;
    }
    case 9: {
      // A palette write, often of the colours already there (as a previewed BMP does).
      std::vector<Rgb> colours(1 + random() % 16);
      for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = runtime().screen.palette[i];
        if (random() % 3 == 0) colours[i].g ^= 0x55;
      }
      set_palette_entries(0, colours);
      break;
    }
    case 10:
      if (locks < 3) {
        lock_screen();
        ++locks;
      }
      break;
    case 11:
      if (locks > 0) {
        if (random() % 2)
          unlock_screen(-1, -1);
        else
          unlock_screen(static_cast<std::int32_t>(y1), static_cast<std::int32_t>(y2));
        --locks;
      }
      break;
    case 12:
    case 13:
      if (locks == 0) repeated_drawing(random);
      break;
    default:
      if (random() % 8 == 0) set_text_rows(std::nullopt, random() % 2 ? 8 : 4);
      break;
  }
}

enum class Presenting { tracked, plain, resting };

// The frames presented along one random sequence: with the runtime's knowledge, without it, or
// with a presenter that rests whenever it may and steps only when the program woke it.
// rests_seen counts the steps a rest made unnecessary and the rests the program ended, so that
// the test can tell both happened.
struct RestsSeen {
  int skipped = 0;
  int woken = 0;
};

std::vector<std::vector<std::uint32_t>> presented_frames(unsigned seed, Presenting run,
                                                         RestsSeen* rests_seen = nullptr) {
  reset_runtime("headless");
  open_screen(kW, kH, 8, 1, true, 0);
  Presenter presenter;
  FrameTarget target;
  std::mt19937 random(seed);
  std::int32_t locks = 0;
  bool resting = false;
  RestsSeen seen;
  std::vector<std::vector<std::uint32_t>> frames;
  const auto step = [&] {
    if (run == Presenting::plain) forget_row_knowledge();
    if (resting && runtime().lock.rest.resting) {
      frames.push_back(presenter.rgb());  // no step: the picture stands as presented
      ++seen.skipped;
      return;
    }
    if (resting) presenter.end_rest(runtime());
    resting = false;
    presenter.step(runtime(), target);
    frames.push_back(presenter.rgb());
  };
  for (int op = 0; op < 600; ++op) {
    if (run == Presenting::plain) forget_row_knowledge();
    if (run == Presenting::resting && !resting && locks == 0)
      resting = presenter.start_rest(runtime(), [&seen] { ++seen.woken; }, {});
    random_operation(random, locks);
    // The window presents only while the program holds no lock.
    if (locks == 0 && random() % 4 == 0) step();
  }
  while (locks-- > 0) unlock_screen(-1, -1);
  step();
  if (rests_seen != nullptr) *rests_seen = seen;
  reset_runtime("headless");
  return frames;
}

TEST(RowKnowledge, TrackedPlainAndRestingPresentationShowTheSameFrames) {
  RestsSeen all;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    const auto plain = presented_frames(seed, Presenting::plain);
    for (const Presenting run : {Presenting::tracked, Presenting::resting}) {
      const char* name = run == Presenting::tracked ? "tracked" : "resting";
      RestsSeen seen;
      const auto frames = presented_frames(seed, run, &seen);
      all.skipped += seen.skipped;
      all.woken += seen.woken;
      ASSERT_EQ(frames.size(), plain.size()) << name << ", seed " << seed;
      for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i].size(), plain[i].size());
        for (std::size_t p = 0; p < frames[i].size(); ++p) {
          ASSERT_EQ(frames[i][p], plain[i][p]) << name << ", seed " << seed << ", frame " << i
                                               << ", pixel " << p % kW << "," << p / kW;
        }
      }
    }
  }
  // Both ways out of a rest were taken: a step it made unnecessary, and a change that woke it.
  EXPECT_GT(all.skipped, 0);
  EXPECT_GT(all.woken, 0);
}

}  // namespace
}  // namespace fp
