// When a frame may rest in its sleep: only when its input is the frame before's and its drawing
// changed nothing; every kind of input, a change drawn, a clock read without its next change
// announced, an unwatched file, a listing or a held lock keeps it from resting.
#include "platform/present/frame_rest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/backends/headless/headless.h"
#include "platform/clock.h"
#include "platform/draw/draw.h"
#include "platform/frame_hints.h"
#include "platform/input/input.h"
#include "platform/os/dir_listing.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

class FrameRestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    char tmpl[] = "/tmp/fontpick-rest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::current_path(root_);
    reset_runtime("headless");
    open_screen(640, 480, 8, 1, true, 0);
    if (!runtime().frame_rest.signal.usable()) GTEST_SKIP() << "no rest on this system";
    headless::present_now();  // what the screen's opening reported is applied
    // A frame that draws the same box every time; then it has rested once at least.
    ends_resting([] {});
    ends_resting([] {});
  }
  void TearDown() override {
    reset_runtime();
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  // The program's frame: the box, then what the case does; whether it may rest at its end.
  static bool ends_resting(const std::function<void()>& during) {
    draw_line(10, 30, 99, 59, 4, LineType::filled_box, kSolid, false);
    during();
    Runtime& rt = runtime();
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.input.state.end_frame();
    const bool rests = frame_may_rest(rt);
    rt.frame_rest.has_due = false;  // as sleep_ms does after the rest
    return rests;
  }

  fs::path old_cwd_;
  fs::path root_;
};

// A frame kept from resting by its input takes the screen anew (it may have drawn anything), so
// the unchanging frame after it takes it, and the one after that rests; a frame whose input was
// still but drew a change is compared, and the next one rests.
TEST_F(FrameRestTest, OnlyAFrameWithTheSameInputThatDrewNothingNewRests) {
  struct Case {
    const char* what;
    std::function<void()> during;
    bool rests;
    int frames_to_rest;  // unchanging frames after it until one rests
  };
  std::int32_t colour = 0;
  const Case cases[] = {
      {"nothing new", [] {}, true, 1},
      {"the same pixels drawn again",
       [] { draw_line(10, 30, 99, 59, 4, LineType::filled_box, kSolid, false); }, true, 1},
      {"a pixel changed",
       [&] { draw_line(300, 300, 300, 300, ++colour, LineType::line, kSolid, false); }, false, 1},
      {"the palette changed",
       [&] {
         Runtime& rt = runtime();
         std::lock_guard lock(rt.lock.frame_mutex);
         rt.screen.palette[200].r ^= 1;
       },
       false, 1},
      {"the clock read", [] { timer_seconds(); }, false, 2},
      {"the clock read, its next change announced", [] { note_change_after(timer_seconds(), 0.2); },
       true, 1},
      {"the pointer moved",
       [] {
         headless::move_mouse(5, 5);
         headless::present_now();
       },
       false, 2},
      {"a key came and was read",
       [] {
         headless::press_key("a");
         headless::present_now();
         read_key();
       },
       false, 2},
      {"a name with a directory part looked at", [] { note_file_look("fonts/a.bmp"); }, false, 2},
      {"a bare name looked at", [] { note_file_look("a.bmp"); }, true, 1},
      {"a directory listed", [] { dir_first("fonts/*", 33); }, false, 2},
      {"the lock held", [] { lock_screen(); }, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ends_resting(c.during), c.rests);
    if (runtime().lock.depth > 0) unlock_screen(-1, -1);
    int frames = 1;
    while (!ends_resting([] {}) && frames < 5) ++frames;
    EXPECT_EQ(frames, c.frames_to_rest);
  }
  // A key that waits keeps every frame from resting until one reads it.
  headless::press_key("b");
  headless::present_now();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ends_resting([] {}));
}

// Keys delivered together are read one a frame, with nothing delivered meanwhile: the frame
// that reads the last of them still had input, so the screen is taken anew after it, as after
// any input. Otherwise the frame after it (the main screen's, once Esc closed the dialog, which
// wipes the dialog only in the frame after) rested on the old picture until the next input.
TEST_F(FrameRestTest, TheFrameAfterTheLastWaitingKeyIsReadDoesNotRest) {
  headless::press_key("c");
  headless::press_key("d");
  headless::present_now();
  EXPECT_FALSE(ends_resting([] { read_key(); }));  // "d" still waits
  EXPECT_FALSE(ends_resting([] { read_key(); }));  // the last key read
  EXPECT_FALSE(ends_resting([] {}));               // takes the screen anew
  EXPECT_TRUE(ends_resting([] {}));
}

TEST_F(FrameRestTest, TheLiteralLoopNeverRests) {
  runtime().frame_rest.allowed = false;
  EXPECT_FALSE(ends_resting([] {}));
  EXPECT_FALSE(ends_resting([] {}));
}

// The rest ends with the program's own test: at the first clock reading past the change.
TEST_F(FrameRestTest, TheRestGoesOnUntilTheAnnouncedChangeAndEndsAtInput) {
  Runtime& rt = runtime();
  std::lock_guard lock(rt.lock.frame_mutex);
  rt.frame_rest.has_due = true;
  rt.frame_rest.due_since = 1000.5;
  rt.frame_rest.due_after = 0.25;
  EXPECT_TRUE(rest_goes_on(rt, 1000.75));  // 0.25 exactly: not past it
  EXPECT_FALSE(rest_goes_on(rt, 1000.751));
  rt.frame_rest.has_due = false;
  EXPECT_TRUE(rest_goes_on(rt, 1e9));
  rt.input.state.pointer_moved(3, 3);
  EXPECT_FALSE(rest_goes_on(rt, 0)) << "input waiting";
  rt.input.state.deliver(rt.input.keys);
  EXPECT_FALSE(rest_goes_on(rt, 0)) << "input applied since the frame began";
}

}  // namespace
}  // namespace fp
