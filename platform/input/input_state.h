// The one input model of the runtime. A back-end only reports what happened (the pointer
// moved, a button went down, a key arrived, the focus went); this turns it into the mouse
// reading get_mouse returns and the keys read_key pops, with one bound on queued input and one
// rule for a press shorter than a frame, the same for every back-end.
//
// The short-press rule. The program reads button levels once or more per frame (get_mouse)
// and ends each frame with sleep_ms. A press that is released before any frame has read it
// stays down in the reading until the end of the first frame that reads it (the next
// end_frame after that read); from then on the reading follows the real button:
//
//   delivered         frame 1 reads   frame 2 reads   frame 3 reads
//   down, up          down (held)     up              up
//   down | up         down            up              up        (up came after frame 1 read)
//   down              down            down            down      (a long press: every frame)
//
// So a click of any length acts once, a tap on a scroll arrow scrolls as a one-frame press
// does, and a longer press scrolls in proportion to the frames it spans.
//
// The place of a press. A delivery that has applied a press stops before anything that would
// move the reading away from where the press happened (a motion, the pointer leaving, the focus
// going): the rest waits, in order, until the end of a frame that has read the press. A click
// and a quick motion after it that arrive together (a starved thread, a compositor's batch)
// thus still click where the button went down, not where the pointer went next. So that input
// never stalls behind it, the wait also ends at the second frame end without a read (a program
// that does not read the mouse) and kLongestPin after the press was delivered (one that does
// not end its frames).
//
// Threads: every call is made with the runtime's frame lock held (the window's presentation
// thread reports and delivers; the program's thread reads and ends frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/input/key_queue.h"
#include "platform/types.h"

namespace fp {

// At most this many reported events are applied in one delivery; the rest wait for the next,
// so a flood cannot hold the frame lock for long (a 1000 Hz mouse makes 10 a step).
inline constexpr std::size_t kMaxInputPerDelivery = 1024;
// At most this many events wait (a page whose steps stop, a hidden tab). Beyond it a pointer
// motion replaces the last waiting one and anything else is dropped.
inline constexpr std::size_t kMaxWaitingInput = 4 * kMaxInputPerDelivery;

inline constexpr double kLongestPin = 0.1;  // seconds

class InputState {
 public:
  // --- what a back-end reports; applied in order at the next deliver() ---
  // x, y in screen pixels; a position off the picture (negative, or past its size) reads away.
  void pointer_moved(std::int32_t x, std::int32_t y);
  void pointer_entered();
  void pointer_left();
  // bits: MouseState button bits (1 left, 2 right, 4 middle, 8 and 16 the extra buttons).
  void button_down(std::int32_t bits);
  void button_up(std::int32_t bits);
  // The buttons now down, all of them: the differences become downs and ups.
  void buttons_are(std::int32_t bits);
  void wheel_moved(std::int32_t steps);  // away from the user counts up
  void grab_changed(bool grabbed);       // the pointer is confined to the window
  void focus_gained();
  void focus_lost();
  void key_arrived(const KeyCode& key);
  void close_button();  // arrives as the key 0xFF 0x6B

  // Applies what waits, at most kMaxInputPerDelivery events, keys into keys. now: the
  // back-end's clock in seconds, for kLongestPin (left out, only frames end the wait).
  void deliver(KeyQueue& keys, double now = -1);
  std::size_t waiting() const { return events_.size(); }
  // How many events have been applied so far: a frame that began at the same count had the
  // same input.
  std::uint64_t changes() const { return changes_; }
  // Nothing waits and no press is held for a frame to come: at the same count of changes the
  // next frame reads what the last one read.
  bool settled() const { return events_.empty() && held_ == 0 && !pinned_; }

  // The screen's size, for the inside test (open_screen sets it).
  void set_screen(std::int32_t width, std::int32_t height);

  // --- what the program's side calls ---
  // get_mouse: the reading, and the mark that this frame has read it.
  MouseState read();
  // sleep_ms: the frame ends; holds that a read has seen are let go.
  void end_frame();
  // The button bits that went down between the previous frame's reading and this frame's
  // (computed at the frame's first read, the same for every read in it). For widgets that act
  // on a press edge rather than a level.
  std::int32_t pressed();

  // The reading with the real buttons, no hold applied, and the buttons pressed and released
  // within the last deliver() (a recorder writes both, so a replay makes the same tap).
  MouseState real_reading() const;
  std::int32_t tapped() const { return tapped_; }

  // Tests: the reading is m from now on, as if read and seen (entered and focused unless m
  // reads away); what waits is dropped.
  void place(const MouseState& m);

 private:
  struct Event {
    enum class Kind : std::uint8_t {
      move,
      enter,
      leave,
      down,
      up,
      buttons,
      wheel,
      grab,
      focus,
      blur,
      key
    } kind;
    std::int32_t x = 0;  // move: x; down, up, buttons: bits; wheel: steps; grab: 0 or 1
    std::int32_t y = 0;
    KeyCode key;
  };
  // The pointer's facts, as delivered (or, for tail_, as the waiting events will leave them).
  struct Facts {
    bool entered = false;
    bool focused = false;
    std::int32_t x = -1;  // screen pixels
    std::int32_t y = -1;
    std::int32_t buttons = 0;  // really down
    bool grabbed = false;
  };
  void post(Event&& event);
  bool changes_tail(const Event& event);
  void apply(Event& event, KeyQueue& keys, double now);
  bool waits_for_the_press(const Event& event) const;
  void press(std::int32_t bits, double now);
  void release(std::int32_t bits);
  bool inside() const;
  MouseState reading_with(std::int32_t buttons) const;

  std::deque<Event> events_;
  std::uint64_t changes_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;

  Facts facts_;
  Facts tail_;
  std::int32_t wheel_ = 0;

  // The short-press rule.
  std::int32_t unread_ = 0;  // pressed since the last read
  std::int32_t held_ = 0;    // released before a read saw them: read as down
  std::int32_t seen_ = 0;    // held bits a read has reported: let go at the frame's end
  std::int32_t tapped_ = 0;  // pressed and released within the last deliver()

  // The place of a press: moves wait while pinned_.
  bool pinned_ = false;
  bool pin_read_ = false;             // a read has seen the reading since the pinning press
  std::int32_t pin_unread_ends_ = 0;  // frame ends without any read since then
  double pin_since_ = -1;             // the delivery's clock when the press was applied

  // The press edge.
  bool frame_read_ = false;
  std::int32_t frame_buttons_ = 0;     // this frame's first reading's buttons
  std::int32_t previous_buttons_ = 0;  // the last frame that read
  std::int32_t pressed_ = 0;
};

}  // namespace fp
