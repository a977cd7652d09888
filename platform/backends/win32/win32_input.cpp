#include "platform/backends/win32/win32_input.h"

#include <windowsx.h>

#include "platform/backends/pc_keys.h"
#include "platform/backends/win32/win32_keymap.h"
#include "platform/input/input_state.h"
#include "platform/runtime.h"

namespace fp {
namespace {

bool key_down(int virtual_key) {
  return (GetKeyState(virtual_key) & 0x8000) != 0;
}

}  // namespace

void Win32Input::press(HWND window, std::int32_t bit, LPARAM l) {
  // Captured while a button is down, so that a drag that leaves the window ends with its release.
  if (held_ == 0) SetCapture(window);
  held_ |= bit;
  last_x_ = GET_X_LPARAM(l);
  last_y_ = GET_Y_LPARAM(l);
  queue_.push_back({Fact::Kind::down, GET_X_LPARAM(l), GET_Y_LPARAM(l), bit, {}});
}

void Win32Input::release(std::int32_t bit, LPARAM l) {
  held_ &= ~bit;
  if (held_ == 0) ReleaseCapture();
  last_x_ = GET_X_LPARAM(l);
  last_y_ = GET_Y_LPARAM(l);
  queue_.push_back({Fact::Kind::up, GET_X_LPARAM(l), GET_Y_LPARAM(l), bit, {}});
}

bool Win32Input::on_message(HWND window, UINT message, WPARAM w, LPARAM l) {
  const bool drop_char = drop_next_char_;
  if (message != WM_CHAR && message != WM_SYSCHAR && message != WM_DEADCHAR)
    drop_next_char_ = false;
  switch (message) {
    case WM_MOUSEMOVE:
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        tracking_ = TrackMouseEvent(&track) != 0;
      }
      last_x_ = GET_X_LPARAM(l);
      last_y_ = GET_Y_LPARAM(l);
      queue_.push_back({Fact::Kind::moved, GET_X_LPARAM(l), GET_Y_LPARAM(l), 0, {}});
      return true;
    case WM_MOUSELEAVE:
      tracking_ = false;
      queue_.push_back({Fact::Kind::left, 0, 0, 0, {}});
      return true;
    case WM_LBUTTONDOWN:
      press(window, 1, l);
      return true;
    case WM_RBUTTONDOWN:
      press(window, 2, l);
      return true;
    case WM_MBUTTONDOWN:
      press(window, 4, l);
      return true;
    case WM_XBUTTONDOWN:
      press(window, GET_XBUTTON_WPARAM(w) == XBUTTON1 ? 8 : 16, l);
      return true;
    case WM_LBUTTONUP:
      release(1, l);
      return true;
    case WM_RBUTTONUP:
      release(2, l);
      return true;
    case WM_MBUTTONUP:
      release(4, l);
      return true;
    case WM_XBUTTONUP:
      release(GET_XBUTTON_WPARAM(w) == XBUTTON1 ? 8 : 16, l);
      return true;
    case WM_CAPTURECHANGED:
      // Taken away with buttons down (another window's capture): they read as released.
      for (std::int32_t bit = 1; bit <= 16; bit <<= 1)
        if (held_ & bit) queue_.push_back({Fact::Kind::up, last_x_, last_y_, bit, {}});
      held_ = 0;
      return false;
    case WM_MOUSEWHEEL: {
      // Away from the user counts up; a fine-grained wheel's parts add up to whole steps.
      wheel_remainder_ += GET_WHEEL_DELTA_WPARAM(w);
      const std::int32_t steps = wheel_remainder_ / WHEEL_DELTA;
      wheel_remainder_ -= steps * WHEEL_DELTA;
      if (steps != 0) queue_.push_back({Fact::Kind::wheel, 0, 0, steps, {}});
      return true;
    }
    case WM_ACTIVATE:
      queue_.push_back(
          {LOWORD(w) != WA_INACTIVE ? Fact::Kind::focus_gained : Fact::Kind::focus_lost,
           0,
           0,
           0,
           {}});
      return false;  // the default handling gives the window the keyboard focus
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const Win32KeyState held{key_down(VK_SHIFT), key_down(VK_CONTROL), key_down(VK_MENU)};
      const bool extended = (l & (1 << 24)) != 0;
      const KeyCode code =
          pc_key_code(win32_key_press(static_cast<std::uint32_t>(w), extended, held));
      if (!code.empty()) {
        queue_.push_back({Fact::Kind::key, 0, 0, 0, code});
        // With Ctrl or Alt a key that gives its own code may type as well (AltGr + key):
        // that character is dropped.
        drop_next_char_ = held.ctrl || held.alt;
      }
      return true;  // Alt and F10 must not enter the menu's modal loop, which stops presenting
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    case WM_CHAR: {
      if (drop_char) return true;
      const auto unit = static_cast<char16_t>(w);
      // A character beyond U+FFFF comes in two halves; none of them is in code page 437.
      if (unit >= 0xD800 && unit <= 0xDFFF) return true;
      std::optional<std::uint8_t> byte = cp437_byte(unit);
      if (!byte && cp1251_letters_) byte = cp1251_letter_byte(unit);
      if (byte) queue_.push_back({Fact::Kind::key, 0, 0, 0, KeyCode(1, static_cast<char>(*byte))});
      return true;
    }
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return true;  // Alt + key gave its code already; no beep, no menu
    case WM_SYSCOMMAND:
      // The close button (and the window menu's Close) asks through here first; answered
      // here, the default handling sends no WM_CLOSE after it.
      if ((w & 0xFFF0) != SC_CLOSE) return false;
      queue_.push_back({Fact::Kind::key, 0, 0, 0, KeyCode{kExtendedKey, kCloseButtonCode}});
      return true;
    case WM_CLOSE:  // asked for by another program
      queue_.push_back({Fact::Kind::key, 0, 0, 0, KeyCode{kExtendedKey, kCloseButtonCode}});
      return true;  // the program decides; this one ignores it
    default:
      return false;
  }
}

void Win32Input::apply(Runtime& rt, const PictureLayout& layout, const Fact& fact) {
  InputState& input = rt.input.state;
  // Client pixels through the picture's layout; on a border the pointer reads as away.
  const auto report_position = [&](std::int32_t x, std::int32_t y) {
    const std::optional<ScreenPoint> at =
        screen_point(layout, rt.screen.width, rt.screen.height, x, y);
    if (at) {
      input.pointer_moved(at->x, at->y);
    } else {
      input.pointer_moved(-1, -1);
    }
  };
  switch (fact.kind) {
    case Fact::Kind::moved:
      input.pointer_entered();  // a motion over the client area: the pointer is in
      report_position(fact.x, fact.y);
      break;
    case Fact::Kind::left:
      input.pointer_left();
      break;
    case Fact::Kind::down:
      report_position(fact.x, fact.y);
      input.button_down(fact.value);
      break;
    case Fact::Kind::up:
      report_position(fact.x, fact.y);
      input.button_up(fact.value);
      break;
    case Fact::Kind::wheel:
      input.wheel_moved(fact.value);
      break;
    case Fact::Kind::focus_gained:
      input.focus_gained();
      break;
    case Fact::Kind::focus_lost:
      input.focus_lost();
      break;
    case Fact::Kind::key:
      input.key_arrived(fact.key);
      break;
  }
}

// The runtime's input model holds the short-press rule and the bound on waiting input; this
// only reports, in order, what the window's messages told.
void Win32Input::deliver(Runtime& rt, const PictureLayout& layout) {
  while (!queue_.empty()) {
    apply(rt, layout, queue_.front());
    queue_.pop_front();
  }
}

}  // namespace fp
