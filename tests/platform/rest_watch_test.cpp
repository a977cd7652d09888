// The program's side of a resting presentation thread: when its look comes, what counts as a
// change, and what the thread's own look finds.
#include "platform/present/rest_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/draw/draw.h"
#include "platform/input/input.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace fp {
namespace {

using std::chrono::hours;
using std::chrono::steady_clock;

struct CountingTarget final : PresentTarget {
  void show_rows(const std::uint32_t*, std::span<const RowSpan>) override { ++shows; }
  void deliver_input(Runtime&) override {}
  int shows = 0;
};

// A presented screen with the thread resting on it; the program's look comes after period.
class RestWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_runtime("headless");
    ASSERT_EQ(open_screen(64, 32, 8, 1, true, 0), kResultOk);
    draw_line(0, 0, 63, 7, 7, LineType::filled_box, kSolid, false);
    presenter_.step(runtime(), target_);
    target_.shows = 0;
  }
  void TearDown() override { reset_runtime(); }

  bool rest(steady_clock::duration period) {
    return presenter_.start_rest(
        runtime(), [this] { ++wakes_; }, period);
  }
  static bool resting() {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.lock.frame_mutex);
    return rt.lock.rest.resting;
  }
  static void look_due_now() {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.lock.rest.next_look = steady_clock::now() - hours(1);
  }
  static void box(std::int32_t colour) {
    draw_line(10, 2, 20, 5, colour, LineType::filled_box, kSolid, false);
  }

  Presenter presenter_;
  CountingTarget target_;
  int wakes_ = 0;
};

TEST_F(RestWatchTest, AChangeIsLookedAtWhenTheLookIsDueAndWakesOnce) {
  ASSERT_TRUE(rest(hours(1)));
  box(4);
  EXPECT_EQ(wakes_, 0) << "looked before its time";
  EXPECT_TRUE(resting());
  look_due_now();
  (void)get_mouse();  // any release of the lock, once the look is due
  EXPECT_EQ(wakes_, 1);
  EXPECT_FALSE(resting());
  box(5);
  EXPECT_EQ(wakes_, 1) << "woke again after the rest had ended";
  presenter_.end_rest(runtime());
  presenter_.step(runtime(), target_);
  EXPECT_EQ(target_.shows, 1);
}

// Drawn and drawn back, in one bracket, or op after op with the look due only after both: no
// change, and the rows are settled, so that the next step has nothing to compare or show.
TEST_F(RestWatchTest, RowsDrawnAsTheyWereAreNoChange) {
  for (const bool bracket : {false, true}) {
    ASSERT_TRUE(rest(bracket ? steady_clock::duration{} : hours(1))) << bracket;
    if (bracket) lock_screen();
    box(4);
    if (!bracket) look_due_now();
    box(7);
    if (bracket) unlock_screen(-1, -1);
    EXPECT_EQ(wakes_, 0) << bracket;
    EXPECT_TRUE(resting()) << bracket;
    for (const std::uint8_t mark : runtime().screen.row_changed)
      EXPECT_EQ(mark & kRowDrawn, 0) << bracket;
    presenter_.end_rest(runtime());
  }
  presenter_.step(runtime(), target_);
  EXPECT_EQ(target_.shows, 0);
}

TEST_F(RestWatchTest, APaletteWriteWakesOnlyWhenAColourDiffers) {
  ASSERT_TRUE(rest({}));
  const std::vector<Rgb> same(runtime().screen.palette.begin(),
                              runtime().screen.palette.begin() + 16);
  set_palette_entries(0, same);
  EXPECT_EQ(wakes_, 0);
  EXPECT_FALSE(runtime().screen.palette_changed) << "the same colours are settled";
  std::vector<Rgb> other = same;
  other[7].g ^= 0x55;
  set_palette_entries(0, other);
  EXPECT_EQ(wakes_, 1);
}

// The thread's own look, for a program that drew and then held on: whenever it comes.
TEST_F(RestWatchTest, TheThreadsOwnLookFindsAChangeBeforeTheProgramsIsDue) {
  ASSERT_TRUE(rest(hours(1)));
  EXPECT_TRUE(presenter_.keep_resting(runtime()));
  box(7);  // as it was
  EXPECT_TRUE(presenter_.keep_resting(runtime()));
  box(4);
  EXPECT_FALSE(presenter_.keep_resting(runtime()));
  EXPECT_FALSE(resting());
  EXPECT_EQ(wakes_, 0) << "the thread is awake already";
}

TEST_F(RestWatchTest, NoRestWhileAChangeOrInputWaits) {
  box(4);
  EXPECT_FALSE(rest({})) << "a change drawn since the step";
  presenter_.step(runtime(), target_);
  {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.input.state.key_arrived("a");
  }
  EXPECT_FALSE(rest({})) << "a key not yet applied";
  {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.input.state.deliver(rt.input.keys);
  }
  EXPECT_TRUE(rest({}));
}

}  // namespace
}  // namespace fp
