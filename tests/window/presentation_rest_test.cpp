// The window's presentation thread at rest, in a real X11 window on a private Xvfb server: it
// rests while nothing changes, and a change the program draws then is shown. Run under
// ThreadSanitizer too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/draw/draw.h"
#include "platform/runtime.h"
#include "platform/screen.h"

// Last: Xlib defines None, Bool, Status and more as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace fp {
namespace {

using Clock = std::chrono::steady_clock;

// A private Xvfb server (it picks a free display and says which), and the program's window on
// it through the window back-end.
class PresentationThreadAtRest : public testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",       "-displayfd", "3",   "-screen",  "0",
                          "800x600x24", "-nolisten",  "tcp", "-noreset", nullptr};
    const int spawned = posix_spawn(&server_, "/usr/bin/Xvfb", &actions, nullptr,
                                    const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_EQ(spawned, 0);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb named no display";
    display_name_ = ":" + number;
    setenv("DISPLAY", display_name_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    reset_runtime("sdl");
    ASSERT_EQ(open_screen(640, 480, 8, 1, true, 0), kResultOk);
    // The thread's own rest under a program that runs every frame: its frames' rest apart.
    runtime().frame_rest.allowed = false;
    display_ = XOpenDisplay(display_name_.c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    reset_runtime();
    if (display_ != nullptr) XCloseDisplay(display_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
  }

  // The program's window: the server's one mapped top-level window of the screen's size.
  Window program_window() const {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            a.width == 640 && a.height == 480)
          found = children[i];
      }
      if (children != nullptr) XFree(children);
    }
    return found;
  }
  // The window's pixel (x, y) as 0xRRGGBB; ~0u if it cannot be read.
  unsigned long window_pixel(int x, int y) const {
    const Window window = program_window();
    if (window == 0) return ~0ul;
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }
  // Waits up to timeout for the window to show colour at (x, y).
  bool shows(int x, int y, unsigned long colour, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    do {
      if (window_pixel(x, y) == colour) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < deadline);
    return false;
  }
  // One frame as the program makes it: a box redrawn the same each time.
  static void unchanging_frame() {
    lock_screen();
    draw_line(0, 0, 99, 19, 7, LineType::filled_box, kSolid, false);
    unlock_screen(-1, -1);
    sleep_ms(1);
  }
  // Such frames until the thread rests (true) or the timeout passes.
  static bool frames_until_rest(std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      unchanging_frame();
      Runtime& rt = runtime();
      std::lock_guard lock(rt.lock.frame_mutex);
      if (rt.lock.rest.resting) return true;
    }
    return false;
  }

  pid_t server_ = 0;
  std::string display_name_;
  Display* display_ = nullptr;
};

// A change drawn during a rest is shown, whether the program goes on with its frames (its
// own look then finds the change) or stops drawing and holds on (the thread's look does).
TEST_F(PresentationThreadAtRest, ShowsAChangeDrawnWhileTheThreadRests) {
  constexpr unsigned long kGrey = 0xAAAAAA;
  ASSERT_TRUE(frames_until_rest(std::chrono::seconds(5))) << "never rested on an unchanging screen";
  EXPECT_TRUE(shows(50, 10, kGrey, std::chrono::milliseconds(100)));

  struct Case {
    const char* what;
    bool bracket;
    bool frames_go_on;
    std::int32_t colour;
    unsigned long rgb;
  };
  for (const Case& c : {Case{"a single operation, frames go on", false, true, 4, 0xAA0000},
                        Case{"a bracket, frames go on", true, true, 1, 0x0000AA},
                        Case{"a single operation, then no frame", false, false, 2, 0x00AA00},
                        Case{"a bracket, then no frame", true, false, 3, 0x00AAAA}}) {
    if (c.bracket) lock_screen();
    draw_line(200, 200, 299, 249, c.colour, LineType::filled_box, kSolid, false);
    if (c.bracket) unlock_screen(-1, -1);
    // Well within the longest rest (a second).
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    bool shown = false;
    while (!shown && Clock::now() < deadline) {
      if (c.frames_go_on) {
        unchanging_frame();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      shown = window_pixel(250, 225) == c.rgb;
    }
    EXPECT_TRUE(shown) << c.what << ": 0x" << std::hex << window_pixel(250, 225);
    EXPECT_EQ(window_pixel(50, 10), kGrey) << c.what;
    ASSERT_TRUE(frames_until_rest(std::chrono::seconds(5))) << "no rest after " << c.what;
  }
}

// The program's frames resting in their sleep: an unchanging frame's sleep_ms goes on until
// input comes, which ends it at once; meanwhile no frame runs.
TEST_F(PresentationThreadAtRest, RestingFramesSleepUntilInputEndsTheirRestAtOnce) {
  const Window window = program_window();
  ASSERT_NE(window, 0u);
  constexpr auto kInputAfter = std::chrono::milliseconds(400);
  // The window's own first events (mapping, focus) have come and gone.
  for (int i = 0; i < 50; ++i) unchanging_frame();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  runtime().frame_rest.allowed = true;
  const auto start = Clock::now();
  Clock::time_point moved{};
  std::thread input([&] {
    std::this_thread::sleep_until(start + kInputAfter);
    Display* other = XOpenDisplay(display_name_.c_str());
    if (other == nullptr) return;
    moved = Clock::now();
    XWarpPointer(other, 0, window, 0, 0, 0, 0, 300, 300);
    XSync(other, False);
    XCloseDisplay(other);
  });
  const auto input_changes = [] {
    Runtime& rt = runtime();
    std::lock_guard lock(rt.lock.frame_mutex);
    return rt.input.state.changes();
  };
  unchanging_frame();  // takes what came meanwhile
  const std::uint64_t before = input_changes();
  int frames = 0;
  Clock::time_point seen{};
  while (Clock::now() - start < std::chrono::seconds(3)) {
    unchanging_frame();
    ++frames;
    if (input_changes() != before) {
      seen = Clock::now();
      break;
    }
  }
  input.join();
  ASSERT_NE(seen, Clock::time_point{}) << "the pointer's move never reached the program";
  EXPECT_GE(seen - start, kInputAfter) << "a frame's sleep ended before the input";
  // The literal loop runs some 380 frames in that time.
  EXPECT_LT(frames, 20);
  EXPECT_LT(seen - moved, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace fp
