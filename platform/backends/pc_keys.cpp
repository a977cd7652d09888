/*
 * Turns a key press into the bytes a PC BIOS keyboard would give, and typed Unicode text into
 * one-byte keys. A press runs through tables and switches in a fixed order, where the first match
 * decides and Alt outranks Ctrl, which outranks Shift. Text takes a separate path: each decoded
 * character is looked up in code page 437 and, if asked for, among code page 1251's Cyrillic
 * letters. No call leaves state behind.
 */
#include "platform/backends/pc_keys.h"

#include <array>
#include <iterator>

#include "platform/text/code_page_437.h"
#include "platform/text/cp1251_table.h"
#include "platform/text/utf8.h"

namespace fp {
namespace {

// The extended codes of one key: alone, and with Shift, Ctrl or Alt held (0: none).
struct ExtendedCodes {
  PcKey key;
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// The PC BIOS keyboard's extended codes for the keys without a character.
constexpr std::array<ExtendedCodes, 22> kExtendedKeys{{
    {PcKey::home, 0x47, 0x47, 0x77, 0x97},    {PcKey::up, 0x48, 0x48, 0x8D, 0x98},
    {PcKey::page_up, 0x49, 0x49, 0x84, 0x99}, {PcKey::left, 0x4B, 0x4B, 0x73, 0x9B},
    {PcKey::right, 0x4D, 0x4D, 0x74, 0x9D},   {PcKey::end, 0x4F, 0x4F, 0x75, 0x9F},
    {PcKey::down, 0x50, 0x50, 0x91, 0xA0},    {PcKey::page_down, 0x51, 0x51, 0x76, 0xA1},
    {PcKey::insert, 0x52, 0x52, 0x92, 0xA2},  {PcKey::del, 0x53, 0x53, 0x93, 0xA3},
    {PcKey::f1, 0x3B, 0x54, 0x5E, 0x68},      {PcKey::f2, 0x3C, 0x55, 0x5F, 0x69},
    {PcKey::f3, 0x3D, 0x56, 0x60, 0x6A},      {PcKey::f4, 0x3E, 0x57, 0x61, 0x6B},
    {PcKey::f5, 0x3F, 0x58, 0x62, 0x6C},      {PcKey::f6, 0x40, 0x59, 0x63, 0x6D},
    {PcKey::f7, 0x41, 0x5A, 0x64, 0x6E},      {PcKey::f8, 0x42, 0x5B, 0x65, 0x6F},
    {PcKey::f9, 0x43, 0x5C, 0x66, 0x70},      {PcKey::f10, 0x44, 0x5D, 0x67, 0x71},
    {PcKey::f11, 0x85, 0x87, 0x89, 0x8B},     {PcKey::f12, 0x86, 0x88, 0x8A, 0x8C},
}};

// Keypad keys with Num Lock off stand for the navigation keys; the centre key has its own
// code. Alt + keypad is the PC's decimal character entry, so it gives no code here.
struct KeypadNavigation {
  PcKey key;
  std::uint8_t plain;
  // There is no Shift column: with Num Lock off, Shift changes nothing and the plain code is used.
  std::uint8_t ctrl;
};
constexpr std::array<KeypadNavigation, 11> kKeypadNavigation{{
    {PcKey::keypad_7, 0x47, 0x77},
    {PcKey::keypad_8, 0x48, 0x8D},
    {PcKey::keypad_9, 0x49, 0x84},
    {PcKey::keypad_4, 0x4B, 0x73},
    {PcKey::keypad_5, 0x4C, 0x8F},
    {PcKey::keypad_6, 0x4D, 0x74},
    {PcKey::keypad_1, 0x4F, 0x75},
    {PcKey::keypad_2, 0x50, 0x91},
    {PcKey::keypad_3, 0x51, 0x76},
    {PcKey::keypad_0, 0x52, 0x92},
    {PcKey::keypad_period, 0x53, 0x93},
}};

// Keypad operator keys type their character alone; with Ctrl or Alt they have codes.
constexpr std::array<ExtendedCodes, 4> kKeypadOperators{{
    {PcKey::keypad_divide, 0, 0, 0x95, 0xA4},
    {PcKey::keypad_multiply, 0, 0, 0x96, 0x37},
    {PcKey::keypad_minus, 0, 0, 0x8E, 0x4A},
    {PcKey::keypad_plus, 0, 0, 0x90, 0x4E},
}};

// Alt + a key of the main block gives the key's scan code (digits and - = have their own).
struct AltCode {
  PcKey key;
  std::uint8_t code;
};
constexpr std::array<AltCode, 47> kAltCodes{{
    {PcKey::q, 0x10},
    {PcKey::w, 0x11},
    {PcKey::e, 0x12},
    {PcKey::r, 0x13},
    {PcKey::t, 0x14},
    {PcKey::y, 0x15},
    {PcKey::u, 0x16},
    {PcKey::i, 0x17},
    {PcKey::o, 0x18},
    {PcKey::p, 0x19},
    {PcKey::left_bracket, 0x1A},
    {PcKey::right_bracket, 0x1B},
    {PcKey::a, 0x1E},
    {PcKey::s, 0x1F},
    {PcKey::d, 0x20},
    {PcKey::f, 0x21},
    {PcKey::g, 0x22},
    {PcKey::h, 0x23},
    {PcKey::j, 0x24},
    {PcKey::k, 0x25},
    {PcKey::l, 0x26},
    {PcKey::semicolon, 0x27},
    {PcKey::apostrophe, 0x28},
    {PcKey::grave, 0x29},
    {PcKey::backslash, 0x2B},
    {PcKey::z, 0x2C},
    {PcKey::x, 0x2D},
    {PcKey::c, 0x2E},
    {PcKey::v, 0x2F},
    {PcKey::b, 0x30},
    {PcKey::n, 0x31},
    {PcKey::m, 0x32},
    {PcKey::comma, 0x33},
    {PcKey::period, 0x34},
    {PcKey::slash, 0x35},
    {PcKey::digit_1, 0x78},
    {PcKey::digit_2, 0x79},
    {PcKey::digit_3, 0x7A},
    {PcKey::digit_4, 0x7B},
    {PcKey::digit_5, 0x7C},
    {PcKey::digit_6, 0x7D},
    {PcKey::digit_7, 0x7E},
    {PcKey::digit_8, 0x7F},
    {PcKey::digit_9, 0x80},
    {PcKey::digit_0, 0x81},
    {PcKey::minus, 0x82},
    {PcKey::equals, 0x83},
}};

// The result is two characters, the marker and the code. Codes from 0x80 up turn negative where
// char is signed, so cast back to std::uint8_t before comparing.
KeyCode extended(std::uint8_t code) {
  return KeyCode{kExtendedKey, static_cast<char>(code)};
}
KeyCode character(std::uint8_t code) {
  // Count and character: parentheses give one copy of the byte, while braces would list two
  // characters, as in extended().
  return KeyCode(1, static_cast<char>(code));
}

// The letter a key stands for: the layout's Latin letter, else its position.
std::optional<char> latin_letter(const PcKeyPress& press) {
  if (press.layout_letter) return press.layout_letter;
  // Relies on PcKey::a to PcKey::z being contiguous and in alphabetical order: PcKey::c lies 2
  // past a, so it gives 'c'.
  if (press.key >= PcKey::a && press.key <= PcKey::z)
    return static_cast<char>('a' + (static_cast<int>(press.key) - static_cast<int>(PcKey::a)));
  return std::nullopt;
}

}  // namespace

KeyCode pc_key_code(const PcKeyPress& press) {
  const bool shift = press.shift;
  const bool ctrl = press.ctrl;
  const bool alt = press.alt;

  for (const ExtendedCodes& k : kExtendedKeys) {
    if (k.key != press.key) continue;
    const std::uint8_t code = alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain;
    return code != 0 ? extended(code) : KeyCode{};
  }
  // With Num Lock on this is skipped, and a keypad digit without a layout_letter ends in an empty
  // result, leaving the digit to typed text.
  if (!press.num_lock) {
    for (const KeypadNavigation& k : kKeypadNavigation) {
      if (k.key != press.key) continue;
      if (alt) return {};
      return extended(ctrl ? k.ctrl : k.plain);
    }
  }
  for (const ExtendedCodes& k : kKeypadOperators) {
    if (k.key != press.key) continue;
    const std::uint8_t code = alt ? k.alt : ctrl ? k.ctrl : 0;
    return code != 0 ? extended(code) : KeyCode{};
  }

  // These keys must be settled before the Alt branch below: kAltCodes has no entry for them, so
  // Alt+Enter would come out empty there.
  switch (press.key) {
    case PcKey::escape:
      return alt ? extended(0x01) : character(27);
    case PcKey::enter:
      return alt ? extended(0x1C) : character(ctrl ? 10 : 13);
    case PcKey::keypad_enter:
      return alt ? extended(0xA6) : character(ctrl ? 10 : 13);
    case PcKey::tab:
      return alt ? extended(0xA5) : ctrl ? extended(0x94) : shift ? extended(0x0F) : character(9);
    case PcKey::backspace:
      return alt ? extended(0x0E) : character(ctrl ? 127 : 8);
    default:
      break;
  }

  // Alt goes by key position and ignores layout_letter, unlike Ctrl. The return after the loop
  // also keeps Ctrl+Alt presses out of the Ctrl branch.
  if (alt) {
    for (const AltCode& k : kAltCodes)
      if (k.key == press.key) return extended(k.code);
    return {};
  }
  if (ctrl) {
    // The letter's place in the alphabet is the control code: 'c' gives 3, 'z' gives 26. It comes
    // before the switch, so a layout letter on a bracket key wins over that key's own control
    // code.
    if (const std::optional<char> letter = latin_letter(press))
      return character(static_cast<std::uint8_t>(*letter - 'a' + 1));
    switch (press.key) {
      case PcKey::left_bracket:
        return character(0x1B);
      case PcKey::backslash:
        return character(0x1C);
      case PcKey::right_bracket:
        return character(0x1D);
      case PcKey::minus:
        return character(0x1F);
      default:
        break;
    }
  }
  return {};
}

std::optional<std::uint8_t> cp437_byte(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<std::uint8_t>(c);
  // The table index is the offset from 0x80: é is entry 2 and gives 0x82.
  for (std::size_t i = 0; i < kCp437High.size(); ++i)
    if (kCp437High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

std::string text_to_cp437(std::string_view utf8) {
  return typed_keys(utf8, TypedKeys::cp437);
}

std::optional<std::uint8_t> cp1251_letter_byte(char32_t c) {
  // The 64 letters fill 0xC0 to 0xFF without a gap: а (U+0430) gives 0xC0 + 0x20 = 0xE0.
  if (c >= 0x0410 && c <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (c - 0x0410));  // А..я
  // The other Cyrillic letters among the upper half's signs and punctuation.
  const bool cyrillic = (c >= 0x0400 && c <= 0x045F) || c == 0x0490 || c == 0x0491;
  // Without this test the table search would also accept signs such as « or №, which are not
  // letters.
  if (!cyrillic) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kCp1251High); ++i)
    if (kCp1251High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

std::string typed_keys(std::string_view utf8, TypedKeys keys) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // A malformed byte is dropped; decoding goes on from the next one.
    const std::optional<char32_t> c = decode_utf8(utf8, i);
    if (!c) continue;
    // Code page 437 is asked first, so a character in both pages keeps its 437 byte. Both pages
    // use the bytes from 0x80 up, so a byte alone does not tell its page: 0xE0 is α in 437 and а
    // in 1251.
    std::optional<std::uint8_t> byte = cp437_byte(*c);
    if (!byte && keys == TypedKeys::cp1251_letters) byte = cp1251_letter_byte(*c);
    // Control characters have no byte and are dropped, so a newline or tab in the text never
    // becomes Enter or Tab.
    if (byte) out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace fp
