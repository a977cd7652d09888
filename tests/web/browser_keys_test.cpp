#include "platform/backends/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/key_codes.h"

namespace fp {
namespace {

enum Mods { none = 0, shift = 1, ctrl = 2, alt = 4 };

struct BrowserCase {
  const char* code;
  const char* key;
  int mods;
  std::vector<KeyCode> expected;  // empty: the browser keeps the key
};

BrowserKey browser_key(const char* code, const char* key, int mods) {
  BrowserKey press;
  press.code = code;
  press.key = key;
  press.shift = (mods & shift) != 0;
  press.ctrl = (mods & ctrl) != 0;
  press.alt = (mods & alt) != 0;
  return press;
}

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
      {"F11", "F11", shift, {ext(0x87)}},
      {"F12", "F12", shift, {ext(0x88)}},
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
    const BrowserKey press = browser_key(c.code, c.key, c.mods);
    EXPECT_EQ(browser_key_codes(press), c.expected) << c.code << " " << c.key << " " << c.mods;
  }
}

// With the page's keys=cp1251 a letter code page 437 lacks and code page 1251 has arrives as
// its code-page-1251 byte, whatever key it is on; what code page 437 has stays its byte, and
// the keys' own codes stay as they are.
TEST(BrowserKeyCodes, Cp1251Letters) {
  struct TypedCase {
    const char* code;
    const char* key;
    int mods;
    std::vector<KeyCode> cp437;
    std::vector<KeyCode> cp1251;
  };
  const std::vector<TypedCase> cases = {
      {"KeyA", "\xD1\x84", none, {}, {chr(0xF4)}},       // ф on a Russian layout
      {"KeyA", "\xD0\xA4", shift, {}, {chr(0xD4)}},      // Ф
      {"Backquote", "\xD1\x91", none, {}, {chr(0xB8)}},  // ё
      {"", "\xD1\x84", none, {}, {chr(0xF4)}},           // a key the browser cannot place
      {"KeyQ", "\xD0\xB9", ctrl, {chr(17)}, {chr(17)}},  // Ctrl: the key's position
      {"KeyQ", "\xD0\xB9", alt, {ext(0x10)}, {ext(0x10)}},
      {"KeyE", "\xC3\xA9", none, {chr(0x82)}, {chr(0x82)}},  // é: code page 437's byte
      {"KeyA", "a", none, {chr('a')}, {chr('a')}},
      {"Digit1", "\xE2\x82\xAC", alt, {ext(0x78)}, {ext(0x78)}},
      {"KeyE", "\xE2\x82\xAC", none, {}, {}},  // the euro sign: a sign, not a letter
      {"Quote", "Dead", none, {}, {}},
  };
  for (const TypedCase& c : cases) {
    const BrowserKey press = browser_key(c.code, c.key, c.mods);
    EXPECT_EQ(browser_key_codes(press, TypedKeys::cp437), c.cp437) << c.code << " " << c.key;
    EXPECT_EQ(browser_key_codes(press, TypedKeys::cp1251_letters), c.cp1251)
        << c.code << " " << c.key;
  }
}

// The browser's own shortcuts stay the browser's; their neighbours, which the program's text
// field takes as two bytes, stay the program's.
TEST(BrowserShortcut, ReloadFindPrintTabsFocusAndTools) {
  const std::vector<std::tuple<const char*, const char*, int, bool>> cases = {
      {"F5", "F5", none, true},
      {"KeyR", "r", ctrl, true},
      {"KeyR", "R", ctrl | shift, true},
      {"KeyL", "l", ctrl, true},
      {"KeyD", "d", alt, true},
      {"KeyT", "t", ctrl, true},
      {"KeyT", "T", ctrl | shift, true},
      {"KeyN", "n", ctrl, true},
      {"KeyW", "w", ctrl, true},
      {"KeyF", "f", ctrl, true},
      {"KeyP", "p", ctrl, true},
      {"KeyI", "I", ctrl | shift, true},
      {"KeyJ", "J", ctrl | shift, true},
      {"F12", "F12", none, true},
      {"F11", "F11", none, true},
      {"F3", "F3", shift, true},
      {"F5", "F5", shift, true},
      {"F6", "F6", shift, true},
      {"Tab", "Tab", none, true},
      {"Tab", "Tab", shift, true},
      {"Tab", "Tab", ctrl, true},
      {"PageDown", "PageDown", ctrl, true},
      {"ArrowLeft", "ArrowLeft", alt, true},
      // A Cyrillic layout: the shortcut goes by the key's place, as the browser's does.
      {"KeyR", "к", ctrl, true},
      // A layout whose letter at KeyR is p: print, by the letter.
      {"KeyR", "p", ctrl, true},
      {"KeyA", "a", ctrl, false},
      {"KeyI", "i", ctrl, false},
      {"KeyR", "r", none, false},
      {"KeyR", "r", ctrl | alt, false},
      {"Escape", "Escape", none, false},
      {"Enter", "Enter", none, false},
      {"F1", "F1", none, false},
      {"F5", "F5", alt, false},
      {"ArrowLeft", "ArrowLeft", ctrl, false},
      {"Tab", "Tab", alt, false},
      {"Home", "Home", none, false},
      // No browser uses these: the program gets them, as on the desktop.
      {"F11", "F11", shift, false},
      {"F12", "F12", shift, false},
  };
  for (const auto& [code, key, mods, browsers] : cases) {
    BrowserKey press;
    press.code = code;
    press.key = key;
    press.shift = (mods & shift) != 0;
    press.ctrl = (mods & ctrl) != 0;
    press.alt = (mods & alt) != 0;
    EXPECT_EQ(browser_shortcut(press), browsers) << code << " " << key << " " << mods;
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
