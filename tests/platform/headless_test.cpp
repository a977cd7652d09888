/*
 * Runs the headless backend on its virtual clock and checks what a program would see through the
 * ordinary clock, input and screen calls. The fixture opens a fresh 640 x 480 screen for its
 * tests; after that, time moves only when a test sleeps or advances it. Pixels and input written
 * between steps stay pending until a presentation step, due every 10 virtual ms, copies the
 * picture out and delivers the input. Many tests therefore follow the same order: write or queue,
 * move the clock past a step, then read back.
 */
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/clock.h"
#include "platform/draw/drawing_parts.h"
#include "platform/input/input.h"
#include "platform/runtime_fwd.h"
#include "platform/screen.h"

namespace fp {
namespace {

// A new runtime for every test puts the presentation count at 0 and the next step a full 10 ms
// away, which the exact counts below depend on.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_runtime("headless");
    open_screen(640, 480, 8, 1, true, 0);
    start_ = headless::virtual_seconds();
  }
  void TearDown() override { reset_runtime(); }

  // Writes one pixel as a drawing operation would.
  static void put(int x, int y, std::uint8_t colour) {
    // The frame lock is held for both the pixel write and the row mark, so a presentation cannot
    // come between them.
    DrawingParts& rt = drawing_parts();
    std::lock_guard lock(rt.lock.frame_mutex);
    // The row stride is taken as 640 and nothing checks the range, so callers must stay on the
    // screen: (639, 479) gives index 307199, the last of 307200.
    rt.screen.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] = colour;
    mark_rows_changed(rt, y, y);
  }

  // The clock as the screen opened, before any sleep; tests measure elapsed time from it.
  double start_ = 0;
};

TEST_F(HeadlessTest, VirtualClockStartsPositiveAndMovesOnlyBySleeping) {
  EXPECT_EQ(start_, 1000.0);
  EXPECT_EQ(timer_seconds(), start_);
  sleep_ms(1);
  // With the 1 ms slept above this makes 250 ms, so sleeping and advancing must add to the same
  // clock.
  headless::advance_ms(249);
  EXPECT_DOUBLE_EQ(timer_seconds() - start_, 0.25);
  EXPECT_DOUBLE_EQ(headless::virtual_seconds(), timer_seconds());
}

TEST_F(HeadlessTest, PresentsEveryTenVirtualMilliseconds) {
  struct Step {
    std::int32_t sleep;
    std::int64_t presentations;
  };
  // Cumulative: 9, 10, 19, 45, 46, 1046 ms.
  const Step steps[] = {{9, 0}, {1, 1}, {9, 1}, {26, 4}, {1, 4}, {1000, 104}};
  for (const Step& s : steps) {
    for (std::int32_t i = 0; i < s.sleep; ++i) sleep_ms(1);
    EXPECT_EQ(headless::presentation_count(), s.presentations);
  }
  // Advancing by nothing reaches no new step, while present_now adds a presentation outside the
  // cadence.
  headless::advance_ms(0);
  EXPECT_EQ(headless::presentation_count(), 104);
  headless::present_now();
  EXPECT_EQ(headless::presentation_count(), 105);
}

TEST_F(HeadlessTest, DrawingShowsAtTheNextStepInPaletteColours) {
  // The first step is spent before drawing, so the 0 read below shows that a pixel written after a
  // step waits for the next one.
  headless::advance_ms(10);
  put(3, 2, 15);
  put(639, 479, 12);
  EXPECT_EQ(headless::presented_pixel(3, 2), 0u);
  headless::advance_ms(10);
  EXPECT_EQ(headless::presented_pixel(3, 2), 0xFFFFFFu);
  EXPECT_EQ(headless::presented_pixel(639, 479), 0xFF5555u);
  EXPECT_EQ(headless::presented_pixel(4, 2), 0u);
  EXPECT_EQ(headless::presented_pixel(640, 0), 0u);  // outside: 0, no read past the frame
  EXPECT_EQ(headless::presented().size(), 640u * 480u);
}

TEST_F(HeadlessTest, InputArrivesAtTheNextStepInOrder) {
  headless::move_mouse(100, 50, 1);
  headless::press_key("a");
  headless::press_key(KeyCode{kExtendedKey, 'M'});
  headless::press_close_button();
  headless::move_mouse(101, 51);
  // Everything above is only queued: until a step runs, the program still reads the pointer as
  // away and no key.
  EXPECT_EQ(get_mouse(), kMouseAway);
  EXPECT_EQ(read_key(), "");

  headless::advance_ms(10);
  // The press reads where it went down; the motion and release behind it wait for the end of
  // the frame that read it, and arrive with the next step. The keys before them are in.
  EXPECT_EQ(get_mouse(), (MouseState{100, 50, 0, 1, 0}));
  // This ends the frame that read the press, but the clock is at 11 ms and the next step is due at
  // 20, so the reading stays the same.
  sleep_ms(1);
  EXPECT_EQ(get_mouse(), (MouseState{100, 50, 0, 1, 0}));
  headless::advance_ms(10);
  EXPECT_EQ(get_mouse(), (MouseState{101, 51, 0, 0, 0}));
  EXPECT_EQ(read_key(), "a");
  EXPECT_EQ(read_key(),
            "\xff"
            "M");
  EXPECT_EQ(read_key(),
            "\xff"
            "k");
  EXPECT_EQ(read_key(), "");

  headless::mouse_away();
  headless::advance_ms(10);
  EXPECT_EQ(get_mouse(), kMouseAway);
}

TEST_F(HeadlessTest, PointerOutsideTheClientAreaReadsAsAway) {
  struct Case {
    std::int32_t x, y;
    bool inside;
  };
  // The width and height themselves are already outside: 639 and 479 are the last pixels that
  // count.
  const Case cases[] = {{0, 0, true},     {639, 479, true}, {640, 10, false},
                        {10, 480, false}, {-1, 10, false},  {10, -1, false}};
  for (const Case& c : cases) {
    headless::move_mouse(c.x, c.y, 1);
    headless::advance_ms(10);
    EXPECT_EQ(get_mouse(), (c.inside ? MouseState{c.x, c.y, 0, 1, 0} : kMouseAway))
        << c.x << "," << c.y;
    sleep_ms(1);  // the frame's end: the next motion may go in
  }
}

// Keys 'a' to 't' arrive together and the oldest five are dropped, so reading starts at 'f', which
// is 'a' + 5.
TEST_F(HeadlessTest, TwentyKeysInOneStepKeepTheNewestFifteen) {
  for (int i = 0; i < 20; ++i) headless::press_key(KeyCode(1, static_cast<char>('a' + i)));
  headless::advance_ms(10);
  for (int i = 5; i < 20; ++i) EXPECT_EQ(read_key(), KeyCode(1, static_cast<char>('a' + i)));
  EXPECT_EQ(read_key(), "");
}

TEST_F(HeadlessTest, StepsFallingDueWhileLockedWaitForTheNextSleep) {
  // Uses up the step at 10 ms, so the 30 ms slept under the lock cover those due at 20, 30 and 40.
  headless::advance_ms(10);
  const std::int64_t before = headless::presentation_count();
  lock_screen();
  put(5, 5, 15);
  headless::move_mouse(7, 8);
  sleep_ms(30);
  // An explicit request is held back by the lock just as the timed steps are.
  headless::present_now();
  EXPECT_EQ(headless::presentation_count(), before);  // three due, none run
  EXPECT_EQ(headless::presented_pixel(5, 5), 0u);
  EXPECT_EQ(get_mouse(), kMouseAway);
  unlock_screen(-1, -1);
  EXPECT_EQ(headless::presentation_count(), before);  // unlocking alone presents nothing

  sleep_ms(1);  // the deferred steps run as one, at once
  EXPECT_EQ(headless::presentation_count(), before + 1);
  EXPECT_EQ(headless::presented_pixel(5, 5), 0xFFFFFFu);
  EXPECT_EQ(get_mouse(), (MouseState{7, 8, 0, 0, 0}));
  sleep_ms(9);  // and the clock's own cadence goes on: 50 ms is due
  EXPECT_EQ(headless::presentation_count(), before + 2);
}

TEST_F(HeadlessTest, EndsTheProgramSixtyVirtualSecondsAfterStart) {
  // The exit happens in a death test's child process. At 59,999 ms it must still be alive to
  // print, and the loop's next sleep reaches the limit; the anchored pattern also requires that
  // the exit itself prints nothing to stderr.
  EXPECT_EXIT(
      {
        headless::advance_ms(59'999);
        std::fprintf(stderr, "alive");
        for (;;) sleep_ms(1);
      },
      ::testing::ExitedWithCode(124), "^alive$");
}

// A plain TEST, without the fixture, so the headless backend is chosen but no screen is opened.
// Input is dropped rather than kept, and the clock and counters read 0.
TEST(HeadlessApi, DoesNothingWithoutAHeadlessScreen) {
  reset_runtime("headless");
  headless::move_mouse(1, 2);
  headless::press_key("x");
  headless::advance_ms(100);
  headless::present_now();
  EXPECT_EQ(headless::presentation_count(), 0);
  EXPECT_EQ(headless::virtual_seconds(), 0.0);
  EXPECT_TRUE(headless::presented().empty());
  EXPECT_EQ(headless::presented_pixel(0, 0), 0u);
  EXPECT_FALSE(headless::write_png("/nonexistent-dir/x.png"));
  EXPECT_EQ(read_key(), "");
}

}  // namespace
}  // namespace fp
