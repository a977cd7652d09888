// The window's messages as the runtime's input: the one place where Win32 input is reported to
// the runtime's input model (rt.input.state).
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>

#include "platform/present/picture_layout.h"
#include "platform/types.h"

namespace fp {

struct Runtime;

class Win32Input {
 public:
  // Takes what one message tells about the pointer, the buttons, the focus, the keys or the
  // close button; true when the message was input, which the window then handles no further.
  // Called on the window's thread, from its procedure.
  bool on_message(HWND window, UINT message, WPARAM w, LPARAM l);
  bool pending() const { return !queue_.empty(); }
  // --keys cp1251: a typed letter code page 437 lacks arrives as its code-page-1251 byte.
  void type_cp1251_letters(bool on) { cp1251_letters_ = on; }
  // With the frame lock held: what waits is reported to the runtime's input model, in order,
  // positions in screen pixels through layout (a border reads as away).
  void deliver(Runtime& rt, const PictureLayout& layout);

 private:
  struct Fact {
    enum class Kind { moved, left, down, up, wheel, focus_gained, focus_lost, key };
    Kind kind = Kind::moved;
    std::int32_t x = 0;  // client pixels (moved, down, up)
    std::int32_t y = 0;
    std::int32_t value = 0;  // the button's bit (down, up), wheel steps
    KeyCode key;
  };
  void press(HWND window, std::int32_t bit, LPARAM l);
  void release(std::int32_t bit, LPARAM l);
  void apply(Runtime& rt, const PictureLayout& layout, const Fact& fact);

  std::deque<Fact> queue_;
  bool tracking_ = false;             // TrackMouseEvent asked for the next WM_MOUSELEAVE
  bool cp1251_letters_ = false;
  bool drop_next_char_ = false;       // the key just pressed gave its own code with Ctrl or Alt
  std::int32_t wheel_remainder_ = 0;  // part of a wheel step not yet counted
  std::int32_t held_ = 0;             // buttons down, as the window's messages tell (for capture)

  // The last position a message gave, for releases the window did not see.
  std::int32_t last_x_ = 0;
  std::int32_t last_y_ = 0;
};

}  // namespace fp
