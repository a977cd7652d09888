#include "platform/backends/win32/win32_keymap.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/key_codes.h"

namespace fp {
namespace {

enum Mods { none = 0, shift = 1, ctrl = 2, alt = 4 };

struct KeyCase {
  std::uint32_t virtual_key;
  bool extended;  // bit 24 of the message's lParam
  int mods;
  KeyCode expected;  // "": the key gives no code of its own (its character comes as WM_CHAR)
};

// WM_KEYDOWN's virtual key and extended bit give what the desktop gives for the same key.
TEST(Win32KeyCodes, Table) {
  const KeyCase cases[] = {
      {0x1B, false, none, chr(27)},  // Esc
      {0x0D, false, none, chr(13)},  // Enter
      {0x0D, true, none, chr(13)},   // the keypad's Enter
      {0x0D, false, ctrl, chr(10)},
      {0x0D, true, alt, ext(0xA6)},     // Alt + the keypad's Enter is its own key
      {0x09, false, shift, ext(0x0F)},  // Shift+Tab
      {0x08, false, none, chr(8)},      // Backspace
      {0x24, true, none, ext('G')},     // Home
      {0x25, true, none, ext('K')},     // Left
      {0x25, true, ctrl, ext(0x73)},
      {0x27, true, ctrl, ext(0x74)},
      {0x2E, true, none, ext('S')},  // Delete
      {0x2D, true, none, ext('R')},  // Insert
      // The keypad with Num Lock off comes as the same keys without the extended bit.
      {0x25, false, none, ext('K')},
      {0x0C, false, none, ext('L')},  // keypad 5
      {0x0C, false, ctrl, ext(0x8F)},
      {0x2D, false, none, ext('R')},  // keypad 0
      {0x2E, false, none, ext('S')},  // keypad .
      {0x25, false, alt, {}},         // Alt + keypad is character entry
      // With Num Lock on: digits, which type.
      {0x67, false, none, {}},  // VK_NUMPAD7
      {0x60, false, none, {}},
      {0x6E, false, none, {}},         // VK_DECIMAL
      {0x6B, false, ctrl, ext(0x90)},  // Ctrl + keypad +
      {0x6F, true, alt, ext(0xA4)},    // Alt + keypad /
      // Function keys.
      {0x70, false, none, ext(0x3B)},
      {0x70, false, shift, ext(0x54)},
      {0x79, false, none, ext(0x44)},  // F10, which must not open a menu
      {0x7A, false, none, ext(0x85)},
      {0x7B, false, none, ext(0x86)},
      {0x73, false, alt, ext(0x6B)},  // Alt+F4: the same code as the close button
      // Letters and digits type; with Ctrl or Alt they give codes.
      {0x41, false, none, {}},
      {0x41, false, shift, {}},
      {0x41, false, ctrl, chr(1)},
      {0x5A, false, ctrl, chr(26)},
      {0x41, false, alt, ext(0x1E)},
      {0x31, false, alt, ext(0x78)},
      {0x30, false, alt, ext(0x81)},
      {0xDB, false, ctrl, chr(0x1B)},  // Ctrl+[
      {0xDC, false, ctrl, chr(0x1C)},  // Ctrl+backslash
      {0xBD, false, alt, ext(0x82)},   // Alt+-
      {0xBB, false, alt, ext(0x83)},   // Alt+=
      {0x10, false, shift, {}},        // Shift alone
      {0xFF, false, none, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE("virtual key " + std::to_string(c.virtual_key) + (c.extended ? " extended" : "") +
                 " mods " + std::to_string(c.mods));
    const Win32KeyState held{(c.mods & shift) != 0, (c.mods & ctrl) != 0, (c.mods & alt) != 0};
    EXPECT_EQ(pc_key_code(win32_key_press(c.virtual_key, c.extended, held)), c.expected);
  }
}

}  // namespace
}  // namespace fp
