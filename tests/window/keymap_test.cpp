#include "platform/backends/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/key_codes.h"

namespace fp {
namespace {

// Scancode and sym are separate because they can disagree: under a Cyrillic layout the key at Q's
// position has sym 0x439, and with Ctrl it must still give 17, Q's place in the alphabet.
struct KeyCase {
  SDL_Scancode scancode;
  SDL_Keycode sym;
  // A mask of KMOD bits, so several can be set at once; KMOD_SHIFT stands for both Shift keys
  // together.
  std::uint16_t mod;
  // Empty when the press itself gives no code. An ext code is two bytes: ext(0x10) for Alt+Q is FF
  // 10. A letter in ext stands for its byte value, so ext('G') is ext(0x47).
  KeyCode expected;
};

TEST(KeyPressCode, Table) {
  // Function key rows test the ends of runs: F1 to F10 are consecutive, so 0x3B + 9 = 0x44 alone,
  // 0x54 + 9 = 0x5D with Shift and 0x68 + 9 = 0x71 with Alt. F11 and F12 lie outside those runs,
  // in pairs from 0x85: alone, Shift, Ctrl, Alt.
  const std::vector<KeyCase> cases = {
      // Keys that give a character from the press itself.
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, chr(27)},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, chr(13)},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, chr(13)},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, chr(9)},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, chr(8)},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, chr(1)},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_SHIFT, chr(26)},
      {SDL_SCANCODE_Q, 0x439, KMOD_LCTRL, chr(17)},  // Cyrillic layout: the key's position
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, chr(0x1B)},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, chr(10)},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, chr(127)},
      // Keys without a character, alone; Caps Lock and Num Lock change nothing.
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, ext('G')},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_CAPS, ext('H')},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NUM, ext('I')},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, ext('K')},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, ext('M')},
      {SDL_SCANCODE_END, SDLK_END, KMOD_NONE, ext('O')},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, ext('P')},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, ext('Q')},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ext('R')},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, ext('S')},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, ext(0x3B)},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, ext(0x44)},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, ext(0x85)},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, ext(0x86)},
      // The keypad: navigation with Num Lock off, its character (a text event) with it on.
      {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, ext('L')},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, ext('G')},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, ext('S')},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, ""},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, ""},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_LCTRL, ext(0x8F)},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_LCTRL, ext(0x90)},
      // With Shift, Ctrl or Alt: the extended-code table.
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, ext(0x54)},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_RSHIFT, ext(0x5D)},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, ext(0x5E)},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, ext(0x68)},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_RALT, ext(0x71)},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, ext(0x87)},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, ext(0x88)},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL, ext(0x89)},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL, ext(0x8A)},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_LALT, ext(0x8B)},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, ext(0x8C)},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, ext(0x73)},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL, ext(0x74)},
      {SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, ext(0x75)},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LCTRL, ext(0x76)},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, ext(0x77)},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, ext(0x84)},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, ext(0x8D)},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LCTRL, ext(0x91)},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LCTRL, ext(0x92)},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LCTRL, ext(0x93)},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LALT, ext(0x97)},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LSHIFT, ext('K')},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT, ext(0x73)},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, ext(0x0F)},
      {SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, ext(0x10)},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LALT, ext(0x1E)},
      {SDL_SCANCODE_M, SDLK_m, KMOD_LALT, ext(0x32)},
      {SDL_SCANCODE_1, SDLK_1, KMOD_LALT, ext(0x78)},
      {SDL_SCANCODE_0, SDLK_0, KMOD_LALT, ext(0x81)},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, ext(0x83)},
      // Keys that type: their character comes as text; modifiers alone give nothing.
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, ""},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, ""},
      {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, ""},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ""},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, ""},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, ""},
  };
  for (const KeyCase& c : cases) {
    // Zeroed afresh for each row, so no field carries over from the row before.
    SDL_Keysym key{};
    key.scancode = c.scancode;
    key.sym = c.sym;
    key.mod = c.mod;
    // A failed row does not stop the rest. As all rows fail at this same place, the message names
    // the key and its modifiers.
    EXPECT_EQ(key_press_code(key), c.expected)
        << SDL_GetScancodeName(c.scancode) << " mod 0x" << std::hex << c.mod;
  }
}

// A character becomes one byte or is dropped, and its neighbours stay: C3 A9 is U+00E9 and gives
// 82, while the euro sign between a and b leaves "ab".
TEST(TextToCp437, AsciiStaysAndOthersGoThroughTheCodePage) {
  // The euro row's literal is split because a hex escape takes in every hex digit after it, and
  // the b would become part of \xAC.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, world~", "Hello, world~"},
      {"\xC3\xA9", "\x82"},                                                          // é
      {"\xC3\x87\xC3\xBC", "\x80\x81"},                                              // Çü
      {"\xE2\x96\x91", "\xB0"},                                                      // light shade
      {"\xCE\xB1", "\xE0"},                                                          // alpha
      {"\xC2\xA2\xE2\x94\x80\xE2\x96\x88\xC3\x9F\xC2\xB0", "\x9B\xC4\xDB\xE1\xF8"},  // ¢─█ß°
      {"\xC2\xA0", "\xFF"},  // no-break space
      {"\xD0\x96", ""},      // Cyrillic Zhe: not in the code page
      {"a\xE2\x82\xAC"
       "b",
       "ab"},                        // euro sign dropped
      {"\xE2\x98\xBA", ""},          // the smiley is not turned into Ctrl+A
      {"\xE2\x86\x90", ""},          // nor the left arrow into Esc
      {"\x80z\xC3", "z"},            // malformed bytes dropped
      {"\xC1\x81\xED\xA0\x80", ""},  // an overlong A and a surrogate: dropped
      {"\xF0\x9F\x98\x80", ""},      // outside the basic plane
  };
  for (const auto& [utf8, expected] : cases) EXPECT_EQ(text_to_cp437(utf8), expected) << utf8;
}

// With cp1251 letters, a letter code page 437 lacks and code page 1251 has arrives as its 1251
// byte; what code page 437 has stays its byte, and nothing else of 1251 comes in.
TEST(TypedKeys, Cp1251LettersBesideCodePage437) {
  const struct {
    const char* utf8;
    const char* cp437;
    const char* cp1251_letters;
  } cases[] = {
      {"a\u0444b", "ab",
       "a\xF4"
       "b"},                                                 // ф between a and b
      {"\u0424\u042B\u0412", "", "\xD4\xDB\xC2"},            // Ф Ы В
      {"\u0410\u044F", "", "\xC0\xFF"},                      // А and я, the range's ends
      {"\u0401\u0451\u0490\u0491", "", "\xA8\xB8\xA5\xB4"},  // Ё ё Ґ ґ
      {"\u0402\u045F\u0406\u0456", "", "\x80\x9F\xB2\xB3"},  // Ђ џ І і
      {"\u00E9\u00B0", "\x82\xF8", "\x82\xF8"},              // é ° : code page 437's bytes
      {"\u20AC\u2116\u00A9\u201E", "", ""},                  // € № © „: 1251's, not letters
      {"\u0460\u04E8", "", ""},                              // Cyrillic letters 1251 lacks
      {"\u03B1", "\xE0", "\xE0"},                            // α: code page 437's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed_keys(c.utf8, TypedKeys::cp437), c.cp437) << c.utf8;
    EXPECT_EQ(typed_keys(c.utf8, TypedKeys::cp1251_letters), c.cp1251_letters) << c.utf8;
  }
}

// SDL orders the buttons left, middle, right, with masks 1, 2 and 4, while the reading has right
// as 2 and middle as 4. Passing the mask through unchanged would satisfy the left and X button
// checks but fail these two.
TEST(MouseButtonBits, SdlMasksToReadingBits) {
  EXPECT_EQ(mouse_button_bits(SDL_BUTTON_LMASK), 1);
  EXPECT_EQ(mouse_button_bits(SDL_BUTTON_RMASK), 2);
  EXPECT_EQ(mouse_button_bits(SDL_BUTTON_MMASK), 4);
  EXPECT_EQ(mouse_button_bits(SDL_BUTTON_X1MASK), 8);
  EXPECT_EQ(mouse_button_bits(SDL_BUTTON_X2MASK), 16);
  EXPECT_EQ(mouse_button_bits(0), 0);
}

}  // namespace
}  // namespace fp
