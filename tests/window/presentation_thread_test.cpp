// The presentation thread against the program's drawing: run under ThreadSanitizer too.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/headless/headless_script.h"
#include "platform/clock.h"
#include "platform/draw/draw.h"
#include "platform/input/input.h"
#include "platform/input/input_recorder.h"
#include "platform/present/presenter.h"
#include "platform/input/record_file.h"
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
    if (deliveries % 50 == 0) rt.input.state.key_arrived("x");
    rt.input.state.pointer_moved(deliveries % 640, 10);
    rt.input.state.buttons_are(deliveries % 2);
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
  reset_runtime("headless");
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
  reset_runtime("sdl");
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

// Events as the window would deliver them, pushed under the frame lock so that the
// presentation thread takes them in one batch.
class DummyWindow : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    reset_runtime("sdl");
    ASSERT_EQ(open_screen(640, 480, 8, 1, true, 0), kResultOk);
  }
  void TearDown() override {
    reset_runtime();
    unsetenv("SDL_VIDEODRIVER");
  }
  static void push_in_one_batch(std::vector<SDL_Event> events) {
    lock_screen();
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    unlock_screen(-1, -1);
  }
  static SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
  }
  static SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
  }
  static SDL_Event window_event(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }
  static SDL_Event button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // The pointer enters, the window gets the focus, a press and its release at (x, y).
  static std::vector<SDL_Event> click_in_focused_window(int x, int y) {
    return {window_event(SDL_WINDOWEVENT_ENTER), window_event(SDL_WINDOWEVENT_FOCUS_GAINED),
            button(SDL_MOUSEBUTTONDOWN, x, y), button(SDL_MOUSEBUTTONUP, x, y)};
  }
  static SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  // Events in SDL's queue, not yet taken by the presentation thread.
  static int queued() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  static KeyCode next_key() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      KeyCode key = read_key();
      if (!key.empty() || std::chrono::steady_clock::now() > deadline) return key;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(DummyWindow, PresentationThreadTurnsKeyEventsIntoKeyCodesOnce) {
  push_in_one_batch({
      key_down(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT),
      text("q"),  // Alt+Q, whose text X adds
      key_down(SDL_SCANCODE_A, SDLK_a, KMOD_NONE),
      text("a"),
      key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE),
      text("\xC3\xA9"),  // typed without a key press of its own (an input method)
      key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
      text("B"),
      window_event(SDL_WINDOWEVENT_CLOSE),
  });
  for (const KeyCode& expected : std::vector<KeyCode>{"\xff\x10", "a", "\r", "\x82", "B",
                                                      "\xff"
                                                      "k"})
    EXPECT_EQ(next_key(), expected);
  EXPECT_EQ(read_key(), "");
}

TEST_F(DummyWindow, PresentationThreadShowsAClickShorterThanOneStep) {
  push_in_one_batch(click_in_focused_window(30, 40));
  bool seen_pressed = false;
  MouseState m = get_mouse();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    m = get_mouse();
    if (m.buttons == 1) seen_pressed = true;
    if (seen_pressed && m.buttons == 0) break;
    sleep_ms(1);  // the frame's end, which lets the short press go
  }
  EXPECT_TRUE(seen_pressed) << "the press was never read";
  EXPECT_EQ(m, (MouseState{30, 40, 0, 0, 0}));

  push_in_one_batch({window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
  const auto away_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (get_mouse() != kMouseAway && std::chrono::steady_clock::now() < away_deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(get_mouse(), kMouseAway);
}

// The same window with --record: the recorder runs on the presentation thread.
class RecordedDummyWindow : public DummyWindow {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("fontpick-record-" + std::to_string(getpid()) + ".txt");
    file_ = std::make_unique<RecordFile>(path_);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    reset_runtime("sdl");
    record_input(file_.get());
    ASSERT_EQ(open_screen(640, 480, 8, 1, true, 0), kResultOk);
  }
  void TearDown() override {
    DummyWindow::TearDown();
    file_.reset();
    std::filesystem::remove(path_);
  }
  // The whole recording, once written out by the file's own thread.
  std::string recording() const {
    std::string why;
    EXPECT_TRUE(file_->finish(why)) << why;
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::filesystem::path path_;
  std::unique_ptr<RecordFile> file_;
};

TEST_F(RecordedDummyWindow, PresentationThreadRecordsAClickAndKeysAsAScript) {
  std::vector<SDL_Event> events = click_in_focused_window(30, 40);
  events.insert(events.end(), {key_down(SDL_SCANCODE_A, SDLK_a, KMOD_NONE), text("a"),
                               key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE)});
  push_in_one_batch(std::move(events));
  EXPECT_EQ(next_key(), "a");
  EXPECT_EQ(next_key(), "\x1b");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (get_mouse().buttons != 0 && std::chrono::steady_clock::now() < deadline) sleep_ms(1);
  reset_runtime();  // the thread is stopped: the file holds every step

  const ParsedScript parsed = parse_script(recording());
  ASSERT_TRUE(parsed.ok) << parsed.error;
  std::vector<std::string> lines;
  for (const ScriptCommand& c : parsed.commands) {
    switch (c.kind) {
      case ScriptCommand::Kind::mouse:
        lines.push_back("mouse " + std::to_string(c.mouse.x) + " " + std::to_string(c.mouse.y) +
                        " " + std::to_string(c.mouse.buttons));
        break;
      case ScriptCommand::Kind::type:
        lines.push_back("type " + c.text);
        break;
      case ScriptCommand::Kind::key:
        lines.push_back("key " + std::to_string(static_cast<unsigned char>(c.key[0])));
        break;
      default:
        lines.push_back("other");
    }
  }
  // One delivery: the tap as its press and its release on one step, which the replay holds
  // for one frame as the window did, and the keys with it.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"mouse 30 40 1", "mouse 30 40 0", "type a", "key 27"}));
  ASSERT_EQ(parsed.commands.size(), 4u);
  EXPECT_EQ(parsed.commands[0].at_ms, parsed.commands[1].at_ms);
  EXPECT_EQ(parsed.commands[1].at_ms, parsed.commands[3].at_ms);
}

// A flood of events is handed over a fixed number a step, the rest left for the next steps:
// every reading the program can take, together with what is still queued, shows whole
// batches of 1024 taken in order, and the last reading is the newest pointer position.
TEST_F(DummyWindow, PresentationThreadTakesAFloodABoundedNumberOfEventsAStep) {
  constexpr int kBatch = 1024;
  constexpr int kEvents = 10 * kBatch + 17;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (queued() > 0 && std::chrono::steady_clock::now() < deadline)  // the window's own
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Event k (counting the two window events) moves the pointer to (k % 640, k / 640).
  std::vector<SDL_Event> events{window_event(SDL_WINDOWEVENT_ENTER),
                                window_event(SDL_WINDOWEVENT_FOCUS_GAINED)};
  for (int k = 2; k < kEvents; ++k) events.push_back(motion(k % 640, k / 640));
  push_in_one_batch(events);

  std::vector<int> taken_seen;
  int taken = 0;
  while (taken < kEvents && std::chrono::steady_clock::now() < deadline) {
    lock_screen();  // no step runs while the queue and the reading are looked at
    taken = kEvents - queued();
    const MouseState m = get_mouse();
    unlock_screen(-1, -1);
    if (taken > 2) {
      ASSERT_EQ(m.y * 640 + m.x, taken - 1) << "the reading is not the last event taken";
    }
    if (taken_seen.empty() || taken_seen.back() != taken) taken_seen.push_back(taken);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(taken, kEvents) << "the flood was not taken in time";
  for (const int count : taken_seen)
    EXPECT_TRUE(count % kBatch == 0 || count == kEvents) << count << " events taken";
  // Eleven steps hand it over; seeing none of the ten in between would mean one step took all.
  EXPECT_GT(taken_seen.size(), 2u);
  EXPECT_EQ(get_mouse(), (MouseState{(kEvents - 1) % 640, (kEvents - 1) / 640, 0, 0, 0}));
}

// No display, or one that names no server: result 1 without a word on the console, and the
// screen in memory goes on working; the reason, naming the display, is there for the program.
TEST(WindowBackend, NoDisplayMeansResultOneSilentlyAndTheScreenStillWorks) {
  struct Setting {
    std::vector<std::pair<const char*, const char*>> environment;
    std::vector<const char*> reason_names;
  };
  const std::vector<Setting> settings = {
      {{}, {"DISPLAY unset"}},
      {{{"SDL_VIDEODRIVER", "x11"}}, {"SDL_VIDEODRIVER=x11", "DISPLAY unset"}},
      {{{"DISPLAY", ":64999"}}, {"DISPLAY=:64999"}},
      {{{"DISPLAY", ":64999"}, {"WAYLAND_DISPLAY", "no-such-socket"}},
       {"DISPLAY=:64999", "WAYLAND_DISPLAY=no-such-socket"}},
  };
  for (const auto& [setting, reason_names] : settings) {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
      unsetenv(name);
    for (const auto& [name, value] : setting) setenv(name, value, 1);
    reset_runtime("sdl");
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_screen(640, 480, 8, 1, true, 0), kResultCannot) << setting.size();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* name : reason_names)
      EXPECT_NE(why_no_window().find(name), std::string::npos) << why_no_window();
    draw_line(10, 10, 10, 10, 4, LineType::line, kSolid, false);
    EXPECT_EQ(runtime().screen.pixels[10 * 640 + 10], 4);
    EXPECT_EQ(get_mouse(), kMouseAway);
    EXPECT_EQ(read_key(), "");
    reset_runtime();
  }
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
}

}  // namespace
}  // namespace fp
