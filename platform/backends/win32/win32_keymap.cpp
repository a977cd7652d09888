/*
 * Turns a Windows virtual-key number into a PC key press, using only its arguments and constant
 * tables, so calls share no state. Runs of consecutive codes (letters, digits, function keys,
 * keypad digits) are computed by offset, and the remaining keys are looked up in two tables. The
 * extended bit matters only for Enter and for the first table, where one code stands for two
 * physical keys.
 */
#include "platform/backends/win32/win32_keymap.h"

#include <array>

namespace fp {
namespace {

// Virtual-key codes, as winuser.h numbers them.
enum : std::uint32_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkEscape = 0x1B,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,
  kVk1 = 0x31,
  kVk9 = 0x39,
  kVkA = 0x41,
  kVkZ = 0x5A,
  kVkNumpad0 = 0x60,
  kVkNumpad1 = 0x61,
  kVkNumpad9 = 0x69,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkF12 = 0x7B,
  kVkOem1 = 0xBA,  // ;
  kVkOemPlus = 0xBB,
  kVkOemComma = 0xBC,
  kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE,
  kVkOem2 = 0xBF,  // /
  kVkOem3 = 0xC0,  // `
  kVkOem4 = 0xDB,  // [
  kVkOem5 = 0xDC,  // backslash
  kVkOem6 = 0xDD,  // ]
  kVkOem7 = 0xDE,  // '
};

struct NamedKey {
  std::uint32_t virtual_key;
  PcKey grey;    // with the extended bit: the grey key
  PcKey keypad;  // without it: the keypad's key (Num Lock off)
};

// Keys whose place the extended bit tells.
constexpr std::array<NamedKey, 11> kTwoPlaceKeys{{
    {kVkHome, PcKey::home, PcKey::keypad_7},
    {kVkUp, PcKey::up, PcKey::keypad_8},
    {kVkPrior, PcKey::page_up, PcKey::keypad_9},
    {kVkLeft, PcKey::left, PcKey::keypad_4},
    {kVkClear, PcKey::keypad_5, PcKey::keypad_5},
    {kVkRight, PcKey::right, PcKey::keypad_6},
    {kVkEnd, PcKey::end, PcKey::keypad_1},
    {kVkDown, PcKey::down, PcKey::keypad_2},
    {kVkNext, PcKey::page_down, PcKey::keypad_3},
    {kVkInsert, PcKey::insert, PcKey::keypad_0},
    {kVkDelete, PcKey::del, PcKey::keypad_period},
}};

// Keys for which the extended bit is not consulted. The count must match the rows: a larger one
// would leave zeroed rows at the end, and those would match virtual key 0.
constexpr std::array<std::pair<std::uint32_t, PcKey>, 19> kOneKeys{{
    {kVkEscape, PcKey::escape},
    {kVkTab, PcKey::tab},
    {kVkBack, PcKey::backspace},
    {kVkMultiply, PcKey::keypad_multiply},
    {kVkAdd, PcKey::keypad_plus},
    {kVkSubtract, PcKey::keypad_minus},
    {kVkDecimal, PcKey::keypad_period},
    {kVkDivide, PcKey::keypad_divide},
    {kVkOem1, PcKey::semicolon},
    {kVkOemPlus, PcKey::equals},
    {kVkOemComma, PcKey::comma},
    {kVkOemMinus, PcKey::minus},
    {kVkOemPeriod, PcKey::period},
    {kVkOem2, PcKey::slash},
    {kVkOem3, PcKey::grave},
    {kVkOem4, PcKey::left_bracket},
    {kVkOem5, PcKey::backslash},
    {kVkOem6, PcKey::right_bracket},
    {kVkOem7, PcKey::apostrophe},
}};

// Holds only while PcKey lists each run used here (a to z, 1 to 9, F1 to F12, keypad 1 to 9)
// without gaps and in the virtual keys' order. For example, 0x43 is 2 past kVkA, so it gives the
// second key after PcKey::a.
PcKey offset_key(PcKey first, std::uint32_t offset) {
  return static_cast<PcKey>(static_cast<std::uint32_t>(first) + offset);
}

}  // namespace

PcKeyPress win32_key_press(std::uint32_t vk, bool extended, const Win32KeyState& held) {
  PcKeyPress press;
  press.shift = held.shift;
  press.ctrl = held.ctrl;
  press.alt = held.alt;
  if (vk >= kVkA && vk <= kVkZ) {
    press.key = offset_key(PcKey::a, vk - kVkA);
    // Windows names letter keys by the layout's Latin letter (a Cyrillic layout keeps them).
    press.layout_letter = static_cast<char>('a' + (vk - kVkA));
  } else if (vk >= kVk1 && vk <= kVk9) {
    press.key = offset_key(PcKey::digit_1, vk - kVk1);
  } else if (vk == kVk0) {
    // Code 0x30 comes before 1 in Windows' numbering, so zero has its own branch and PcKey may
    // place digit_0 anywhere.
    press.key = PcKey::digit_0;
  } else if (vk >= kVkF1 && vk <= kVkF12) {
    press.key = offset_key(PcKey::f1, vk - kVkF1);
  } else if (vk >= kVkNumpad1 && vk <= kVkNumpad9) {
    press.key = offset_key(PcKey::keypad_1, vk - kVkNumpad1);
    press.num_lock = true;  // the keypad gives digits only with Num Lock on
  } else if (vk == kVkNumpad0) {
    press.key = PcKey::keypad_0;
    press.num_lock = true;
  } else if (vk == kVkReturn) {
    // Both Enter keys send the same virtual key; only the extended bit tells them apart.
    press.key = extended ? PcKey::keypad_enter : PcKey::enter;
  } else {
    // No code occurs twice within a table or in both, so at most one row assigns the key. A code
    // found in neither leaves press.key at its default, with the modifiers still filled in.
    for (const NamedKey& k : kTwoPlaceKeys)
      if (k.virtual_key == vk) press.key = extended ? k.grey : k.keypad;
    for (const auto& [code, key] : kOneKeys)
      if (code == vk) press.key = key;
    // The keypad's decimal key types its character with Num Lock on.
    if (vk == kVkDecimal) press.num_lock = true;
  }
  return press;
}

}  // namespace fp
