#include "platform/input/input_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fp {
namespace {

// A 640 x 480 screen with the focus and the pointer on it, where most cases start.
void on_picture(InputState& input) {
  input.set_screen(640, 480);
  input.focus_gained();
  input.pointer_entered();
}

// Runs a frame-by-frame script against a fresh input state on a 640 x 480 screen, the pointer
// in and focused at (5, 6): d / u the left button down / up, m the pointer one pixel right,
// L / E the pointer leaves / enters, B / F the focus goes / comes, k the key "k", D a
// delivery, r a read (handed to on_read), e the frame's end (sleep_ms).
template <typename OnRead>
void run_script(const std::string& ops, OnRead on_read) {
  InputState input;
  KeyQueue keys;
  on_picture(input);
  std::int32_t x = 5;
  input.pointer_moved(x, 6);
  input.deliver(keys);
  for (const char op : ops) {
    switch (op) {
      case 'd':
        input.button_down(kLeftButton);
        break;
      case 'u':
        input.button_up(kLeftButton);
        break;
      case 'm':
        input.pointer_moved(++x, 6);
        break;
      case 'L':
        input.pointer_left();
        break;
      case 'E':
        input.pointer_entered();
        break;
      case 'B':
        input.focus_lost();
        break;
      case 'F':
        input.focus_gained();
        break;
      case 'k':
        input.key_arrived("k");
        break;
      case 'D':
        input.deliver(keys);
        break;
      case 'r':
        on_read(input.read(), keys);
        break;
      case 'e':
        input.end_frame();
        break;
      default:
        break;
    }
  }
}

// The buttons of each read.
std::vector<std::int32_t> run(const std::string& ops) {
  std::vector<std::int32_t> readings;
  run_script(ops, [&](const MouseState& m, KeyQueue&) { readings.push_back(m.buttons); });
  return readings;
}

TEST(InputState, AShortPressStaysDownForTheFirstFrameThatReadsIt) {
  struct Case {
    const char* what;
    const char* ops;
    std::vector<std::int32_t> readings;
  };
  const Case cases[] = {
      {"a tap in one delivery: one frame", "duD r e r e r", {1, 0, 0}},
      {"every read of that frame sees it", "duD r r r e r", {1, 1, 1, 0}},
      {"a frame that does not read keeps it", "duD e e r e r", {1, 0}},
      {"released after a read: the real button", "dD r uD r e r", {1, 0, 0}},
      {"a long press: every frame", "dD r e r e r e uD r", {1, 1, 1, 0}},
      {"released in a later delivery, unread", "dD uD r e r", {1, 0}},
      {"two taps in one delivery are one frame", "duduD r e r", {1, 0}},
      {"a second tap after the read lasts a frame more", "duD r duD e r e r", {1, 1, 0}},
      {"a second tap read in the same frame ends with it", "duD r duD r e r", {1, 1, 0}},
      {"a tap while away: no press on return", "LduD r e ED r", {-1, 0}},
      {"a release with nothing down", "uD r", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.ops), c.readings) << c.what << ": " << c.ops;
}

// A press and what moved the pointer after it, delivered together: the frames read the press
// where it went down, then the rest follows in order.
TEST(InputState, APressIsReadWhereItHappenedWhateverArrivedBehindIt) {
  struct Case {
    const char* what;
    const char* ops;                    // as run_script()'s
    std::vector<std::string> readings;  // "x,y,buttons" per r; "key" when r found the key
  };
  const Case cases[] = {
      {"a tap, then a motion", "dumD r e D r", {"5,6,1", "6,6,0"}},
      {"a press, then a drag", "dmD r e D r e D r", {"5,6,1", "6,6,1", "6,6,1"}},
      {"every read of the first frame at the press", "dumD r r e D r", {"5,6,1", "5,6,1", "6,6,0"}},
      {"the rest waits in order, keys behind it too", "dumkD r e D r", {"5,6,1", "6,6,0 key"}},
      {"a key before the motion goes in", "dukmD r e D r", {"5,6,1 key", "6,6,0"}},
      {"a tap, then the pointer leaves", "duLD r e D r", {"5,6,1", "-1,-1,-1"}},
      {"a tap, then the focus goes", "duBD r e D r", {"5,6,1", "-1,-1,-1"}},
      {"the click that gives the focus, a motion behind it",
       "BD dFmuD r e D r",
       {"5,6,1", "6,6,0"}},
      {"motions before the press go in", "mmduD r e D r", {"7,6,1", "7,6,0"}},
      {"a frame that reads before the delivery holds it",
       "r dumD e D r e D r",
       {"5,6,0", "5,6,1", "6,6,0"}},
      // The press is still held for the first frame that reads, as the short-press rule says.
      {"a program that does not read: two frame ends let it go", "dumkD e D e D r", {"6,6,1 key"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> readings;
    run_script(c.ops, [&](const MouseState& m, KeyQueue& keys) {
      readings.push_back(std::to_string(m.x) + "," + std::to_string(m.y) + "," +
                         std::to_string(m.buttons) + (keys.pop() == "k" ? " key" : ""));
    });
    EXPECT_EQ(readings, c.readings) << c.what << ": " << c.ops;
  }
}

// A program that reads but never ends its frame: the motion goes in kLongestPin after the
// press, by the deliveries' clock.
TEST(InputState, TheWaitBehindAPressEndsAfterTheLongestPin) {
  InputState input;
  KeyQueue keys;
  on_picture(input);
  input.pointer_moved(5, 6);
  input.button_down(kLeftButton);
  input.pointer_moved(9, 6);
  input.deliver(keys, 1.0);
  EXPECT_EQ(input.read(), (MouseState{5, 6, 0, 1, 0}));
  input.deliver(keys, 1.0 + kLongestPin * 0.9);
  EXPECT_EQ(input.read(), (MouseState{5, 6, 0, 1, 0}));
  input.deliver(keys, 1.0 + kLongestPin * 1.01);
  EXPECT_EQ(input.read(), (MouseState{9, 6, 0, 1, 0}));
}

TEST(InputState, TheReadingIsAwayOffThePictureOrWithoutFocus) {
  struct Case {
    const char* what;
    bool entered, focused;
    std::int32_t x, y;
    bool inside;
  };
  const Case cases[] = {
      {"top-left pixel", true, true, 0, 0, true},
      {"bottom-right pixel", true, true, 639, 479, true},
      {"past the right edge", true, true, 640, 10, false},
      {"past the bottom", true, true, 10, 480, false},
      {"left of the picture", true, true, -1, 10, false},
      {"above it", true, true, 10, -1, false},
      {"not entered", false, true, 10, 10, false},
      {"not focused", true, false, 10, 10, false},
  };
  for (const Case& c : cases) {
    InputState input;
    KeyQueue keys;
    input.set_screen(640, 480);
    if (c.entered) input.pointer_entered();
    if (c.focused) input.focus_gained();
    input.pointer_moved(c.x, c.y);
    input.buttons_are(kLeftButton | 4);
    input.wheel_moved(-3);
    input.grab_changed(true);
    input.deliver(keys);
    const MouseState expected = c.inside ? MouseState{c.x, c.y, -3, 5, 1} : kMouseAway;
    EXPECT_EQ(input.read(), expected) << c.what;
  }
}

TEST(InputState, ThePressEdgeIsOneFrameLongAndTheSameForEveryReadInIt) {
  InputState input;
  KeyQueue keys;
  on_picture(input);
  input.pointer_moved(1, 1);
  input.button_down(kLeftButton);
  input.deliver(keys);
  EXPECT_EQ(input.pressed(), kLeftButton);
  (void)input.read();
  EXPECT_EQ(input.pressed(), kLeftButton);
  input.end_frame();
  EXPECT_EQ(input.pressed(), 0);  // still held: no new edge
  input.end_frame();
  input.button_up(kLeftButton);
  input.button_down(kLeftButton);  // up and down again before a read: a new press
  input.deliver(keys);
  EXPECT_EQ(input.pressed(), 0) << "the level never read as up: no edge";
  input.end_frame();
  input.button_up(kLeftButton);
  input.deliver(keys);
  EXPECT_EQ(input.pressed(), 0);
  input.end_frame();
  input.button_down(kLeftButton);
  input.button_up(kLeftButton);  // a tap: one frame with its edge
  input.deliver(keys);
  EXPECT_EQ(input.pressed(), kLeftButton);
  input.end_frame();
  EXPECT_EQ(input.pressed(), 0);
}

TEST(InputState, QueuedInputIsBoundedAndAppliedInOrderAFixedNumberADelivery) {
  InputState input;
  KeyQueue keys;
  on_picture(input);
  // Reports that change nothing take no room.
  for (int i = 0; i < 100; ++i) input.buttons_are(0);
  EXPECT_EQ(input.waiting(), 2u);
  const int moves = static_cast<int>(kMaxWaitingInput) + 500;
  for (int k = 0; k < moves; ++k) input.pointer_moved(k % 640, k / 640 % 480);
  input.key_arrived("a");  // no room: dropped
  EXPECT_EQ(input.waiting(), kMaxWaitingInput);
  input.deliver(keys);
  EXPECT_EQ(input.waiting(), kMaxWaitingInput - kMaxInputPerDelivery);
  while (input.waiting() > 0) input.deliver(keys);
  // The newest position replaced the last waiting one.
  const int last = moves - 1;
  EXPECT_EQ(input.read(), (MouseState{last % 640, last / 640 % 480, 0, 0, 0}));
  EXPECT_EQ(keys.pop(), "");

  // Keys go to the key queue in order, the close button among them.
  input.key_arrived("x");
  input.close_button();
  input.deliver(keys);
  EXPECT_EQ(keys.pop(), "x");
  EXPECT_EQ(keys.pop(), (KeyCode{kExtendedKey, kCloseButtonCode}));
}

TEST(InputState, TappedNamesThePressesReleasedWithinOneDelivery) {
  InputState input;
  KeyQueue keys;
  on_picture(input);
  input.pointer_moved(3, 4);
  input.button_down(kLeftButton);
  input.button_up(kLeftButton);
  input.button_down(2);
  input.deliver(keys);
  EXPECT_EQ(input.tapped(), kLeftButton);
  EXPECT_EQ(input.real_reading(), (MouseState{3, 4, 0, 2, 0}));
  EXPECT_EQ(input.read(), (MouseState{3, 4, 0, 3, 0}));
  input.button_up(2);
  input.deliver(keys);
  EXPECT_EQ(input.tapped(), 0) << "its press was delivered before";
}

}  // namespace
}  // namespace fp
