#include "platform/backends/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fp {
namespace {

KeyCode ext(int code) {
  return KeyCode{kExtendedKey, static_cast<char>(code)};
}
KeyCode chr(int code) {
  return KeyCode(1, static_cast<char>(code));
}

enum Mods { none = 0, shift = 1, ctrl = 2, alt = 4 };

struct BrowserCase {
  const char* code;
  const char* key;
  int mods;
  std::vector<KeyCode> expected;  // empty: the browser keeps the key
};

// Each KeyboardEvent gives what the desktop gives for the same key; the PC tables themselves
// are covered through the SDL key map's tests.
TEST(BrowserKeyCodes, Table) {
  const std::vector<BrowserCase> cases = {
      {"Escape", "Escape", none, {chr(27)}},
      {"Enter", "Enter", none, {chr(13)}},
      {"NumpadEnter", "Enter", none, {chr(13)}},
      {"Enter", "Enter", ctrl, {chr(10)}},
      {"Tab", "Tab", none, {chr(9)}},
      {"Tab", "Tab", shift, {ext(0x0F)}},
      {"Backspace", "Backspace", none, {chr(8)}},
      {"Home", "Home", none, {ext('G')}},
      {"ArrowLeft", "ArrowLeft", ctrl, {ext(0x73)}},
      {"ArrowRight", "ArrowRight", ctrl, {ext(0x74)}},
      {"Delete", "Delete", none, {ext('S')}},
      {"F1", "F1", shift, {ext(0x54)}},
      {"F5", "F5", none, {ext(0x3F)}},
      {"F10", "F10", none, {ext(0x44)}},
      {"F12", "F12", none, {ext(0x86)}},
      {"F11", "F11", alt, {ext(0x8B)}},
      // The keypad: the key value tells Num Lock's state.
      {"Numpad7", "Home", none, {ext('G')}},
      {"Numpad5", "Clear", none, {ext('L')}},
      {"NumpadDecimal", "Delete", none, {ext('S')}},
      {"Numpad7", "7", none, {chr('7')}},
      {"NumpadDecimal", ",", none, {chr(',')}},
      {"NumpadAdd", "+", none, {chr('+')}},
      {"NumpadAdd", "+", ctrl, {ext(0x90)}},
      {"Numpad5", "Clear", ctrl, {ext(0x8F)}},
      // Letters: typed characters; Ctrl follows the layout's Latin letter, else the position.
      {"KeyA", "a", none, {chr('a')}},
      {"KeyA", "A", shift, {chr('A')}},
      {"KeyA", "a", ctrl, {chr(1)}},
      {"KeyQ", "a", ctrl, {chr(1)}},          // AZERTY
      {"KeyQ", "\xD0\xB9", ctrl, {chr(17)}},  // Cyrillic: the key's position
      {"KeyQ", "q", alt, {ext(0x10)}},
      {"Digit1", "1", alt, {ext(0x78)}},
      {"Digit1", "!", shift, {chr('!')}},
      {"Space", " ", none, {chr(' ')}},
      {"KeyE", "\xC3\xA9", none, {chr(0x82)}},  // é in code page 437
      // Keys the program takes nothing from.
      {"KeyQ", "\xD0\xB9", none, {}},  // not in code page 437
      {"Digit1", "1", ctrl, {}},       // a shortcut, not typing
      {"ShiftLeft", "Shift", shift, {}},
      {"Quote", "Dead", none, {}},
      {"MetaLeft", "Meta", none, {}},
      {"", "Unidentified", none, {}},
  };
  for (const BrowserCase& c : cases) {
    BrowserKey press;
    press.code = c.code;
    press.key = c.key;
    press.shift = (c.mods & shift) != 0;
    press.ctrl = (c.mods & ctrl) != 0;
    press.alt = (c.mods & alt) != 0;
    EXPECT_EQ(browser_key_codes(press), c.expected) << c.code << " " << c.key << " " << c.mods;
  }
}

TEST(PcKeyForCode, RunsAndTheirEnds) {
  const std::vector<std::pair<const char*, PcKey>> cases = {
      {"KeyA", PcKey::a},         {"KeyZ", PcKey::z},           {"Digit1", PcKey::digit_1},
      {"Digit9", PcKey::digit_9}, {"Digit0", PcKey::digit_0},   {"F1", PcKey::f1},
      {"F12", PcKey::f12},        {"Numpad0", PcKey::keypad_0}, {"Numpad9", PcKey::keypad_9},
      {"F13", PcKey::none},       {"F0", PcKey::none},          {"Key", PcKey::none},
      {"KeyAA", PcKey::none},     {"Keya", PcKey::none},        {"Numpad10", PcKey::none},
      {"Digit", PcKey::none},     {"F1x", PcKey::none},         {"Space", PcKey::none},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(pc_key_for_code(code), key) << code;
}

}  // namespace
}  // namespace fp
