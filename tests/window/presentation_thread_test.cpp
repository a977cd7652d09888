// The presentation thread against the program's drawing: run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/presenter.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace fp {
namespace {

constexpr std::int32_t kTopRow = 100;
constexpr std::int32_t kBottomRow = 400;
constexpr std::int32_t kColumn = 5;

// Records what a presentation would show, and delivers a key and a mouse reading as the
// window's event handling does.
class RecordingTarget final : public PresentTarget {
 public:
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan>) override {
    ++frames;
    const std::uint32_t top = rgb[kTopRow * 640 + kColumn];
    const std::uint32_t bottom = rgb[kBottomRow * 640 + kColumn];
    if (top != bottom) ++torn;
    if (top != 0) coloured = true;
  }
  void deliver_input(Runtime& rt) override {
    ++deliveries;
    if (deliveries % 50 == 0) rt.keys.push("x");
    rt.mouse = MouseState{deliveries % 640, 10, 0, 1, 0};
  }
  int frames = 0;
  int torn = 0;
  bool coloured = false;
  std::int32_t deliveries = 0;
};

// Draws brackets that paint two distant rows the same new colour, some of them nested,
// while the caller's presenter runs; reads input in between as the program does.
void draw_brackets_until(const std::atomic<bool>& enough, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::int32_t colour = 1;
  for (int frame = 0; !enough.load() && std::chrono::steady_clock::now() < deadline; ++frame) {
    colour = colour % 15 + 1;
    lock_screen();
    draw_line(0, kTopRow, 639, kTopRow, colour, LineType::line, kSolid, false);
    if (frame % 2 == 0) lock_screen();  // nested: still no presentation in between
    draw_line(0, 200, 639, 300, 0, LineType::filled_box, kSolid, false);
    if (frame % 2 == 0) unlock_screen(-1, -1);
    draw_line(0, kBottomRow, 639, kBottomRow, colour, LineType::line, kSolid, false);
    unlock_screen(-1, -1);
    (void)read_key();
    (void)get_mouse();
    std::this_thread::sleep_for(
        std::chrono::microseconds(200));  // as the program sleeps between frames
  }
}

TEST(PresentationThread, NeverShowsAHalfDrawnBracket) {
  reset_runtime(BackendKind::headless);
  open_screen(640, 480, 8, 1, true, 0);
  RecordingTarget target;
  std::atomic<bool> enough{false};
  std::atomic<bool> stop{false};
  std::thread presenter_thread([&] {
    Presenter presenter;
    while (!stop.load()) {
      presenter.step(runtime(), target);
      if (target.frames >= 200) enough.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  draw_brackets_until(enough, std::chrono::seconds(20));
  stop.store(true);
  presenter_thread.join();
  EXPECT_EQ(target.torn, 0) << "of " << target.frames << " frames";
  EXPECT_TRUE(target.coloured) << "the drawing was never presented";
  reset_runtime();
}

// The SDL back-end's own thread under SDL's dummy video driver: the same drawing, then stop.
TEST(PresentationThread, WindowBackendWithDummyVideo) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  reset_runtime(BackendKind::window);
  ASSERT_EQ(open_screen(640, 480, 8, 1, true, 0), kResultOk);
  std::atomic<bool> enough{false};
  std::thread timer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    enough.store(true);
  });
  draw_brackets_until(enough, std::chrono::seconds(5));
  timer.join();
  reset_runtime();  // stops the thread and closes the window
  unsetenv("SDL_VIDEODRIVER");
}

// No display, or one that names no server: result 1 without a word on the console, and the
// screen in memory goes on working.
TEST(WindowBackend, NoDisplayMeansResultOneSilentlyAndTheScreenStillWorks) {
  const std::vector<std::vector<std::pair<const char*, const char*>>> settings = {
      {},
      {{"DISPLAY", ":64999"}},
      {{"DISPLAY", ":64999"}, {"WAYLAND_DISPLAY", "no-such-socket"}},
  };
  for (const auto& setting : settings) {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
      unsetenv(name);
    for (const auto& [name, value] : setting) setenv(name, value, 1);
    reset_runtime(BackendKind::window);
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_screen(640, 480, 8, 1, true, 0), kResultCannot) << setting.size();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    draw_line(10, 10, 10, 10, 4, LineType::line, kSolid, false);
    EXPECT_EQ(runtime().pixels[10 * 640 + 10], 4);
    EXPECT_EQ(get_mouse(), kMouseAway);
    EXPECT_EQ(read_key(), "");
    reset_runtime();
  }
}

}  // namespace
}  // namespace fp
