// The keyboard as the program sees it, shared by every back-end that has one: a key named by
// its position on a PC keyboard, with the modifiers held, becomes the KeyCode of the PC BIOS
// keyboard; typed text becomes code-page-437 bytes. Each back-end only names its keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace fp {

// Key positions, named as on a US keyboard. The letters, digits, function keys and keypad
// digits each run in order, so a back-end can map them by offset.
enum class PcKey : std::uint8_t {
  none,
  escape,
  enter,
  tab,
  backspace,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  keypad_0,
  keypad_1,
  keypad_2,
  keypad_3,
  keypad_4,
  keypad_5,
  keypad_6,
  keypad_7,
  keypad_8,
  keypad_9,
  keypad_period,
  keypad_divide,
  keypad_multiply,
  keypad_minus,
  keypad_plus,
  keypad_enter,
  a,
  b,
  c,
  d,
  e,
  f,
  g,
  h,
  i,
  j,
  k,
  l,
  m,
  n,
  o,
  p,
  q,
  r,
  s,
  t,
  u,
  v,
  w,
  x,
  y,
  z,
  digit_1,
  digit_2,
  digit_3,
  digit_4,
  digit_5,
  digit_6,
  digit_7,
  digit_8,
  digit_9,
  digit_0,
  minus,
  equals,
  left_bracket,
  right_bracket,
  backslash,
  semicolon,
  apostrophe,
  grave,
  comma,
  period,
  slash,
};

struct PcKeyPress {
  PcKey key = PcKey::none;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool num_lock = false;
  // The Latin letter the layout puts on the key ('a'..'z'), if any; Ctrl + letter follows it,
  // and the key's position when the layout has none there (a Cyrillic layout, say).
  std::optional<char> layout_letter;
};

// The KeyCode a key press gives by itself: Esc, Enter, Tab, Backspace, Ctrl + letter, and the
// keys without a character (0xFF + the PC BIOS extended code, modifiers included). "" when the
// press gives none: its character, if any, is typed text instead.
KeyCode pc_key_code(const PcKeyPress& press);

// The code-page-437 byte of a Unicode character: ASCII 0x20-0x7E as is, 0x80-0xFF by the
// code page's table. The page's pictures in the control range (a smiley is 0x01, an arrow 0x1B)
// are left out: a typed picture must not arrive as Esc or Enter.
std::optional<std::uint8_t> cp437_byte(char32_t c);

// Typed text (UTF-8) as code-page-437 bytes, one key each; characters without a byte and
// malformed sequences are dropped.
std::string text_to_cp437(std::string_view utf8);

// The code-page-1251 byte of a letter code page 437 lacks: the Cyrillic letters of code page
// 1251 (А..я, Ё, Ђ, Ґ, Ї, ...). Nothing for every other character.
std::optional<std::uint8_t> cp1251_letter_byte(char32_t c);

// Which typed characters arrive as keys: code page 437's (the default), or with
// cp1251_letters also the letters code page 437 lacks and code page 1251 has, as their
// code-page-1251 bytes (--keys cp1251: a Russian keyboard types).
enum class TypedKeys { cp437, cp1251_letters };
std::string typed_keys(std::string_view utf8, TypedKeys keys);

}  // namespace fp
