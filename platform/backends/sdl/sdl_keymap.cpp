// SDL's input in the runtime's terms. In order: the extended-code tables; key_press_code;
// typed text to code page 437; the mouse reading.
#include "platform/backends/sdl/sdl_keymap.h"

#include "platform/code_page_437.h"

#include <array>

namespace fp {
namespace {

// The extended codes of one key: alone, and with Shift, Ctrl or Alt held (0: none).
struct ExtendedCodes {
  SDL_Scancode key;
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// The PC BIOS keyboard's extended codes for the keys without a character.
constexpr std::array<ExtendedCodes, 22> kExtendedKeys{{
    {SDL_SCANCODE_HOME, 0x47, 0x47, 0x77, 0x97},   {SDL_SCANCODE_UP, 0x48, 0x48, 0x8D, 0x98},
    {SDL_SCANCODE_PAGEUP, 0x49, 0x49, 0x84, 0x99}, {SDL_SCANCODE_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {SDL_SCANCODE_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},  {SDL_SCANCODE_END, 0x4F, 0x4F, 0x75, 0x9F},
    {SDL_SCANCODE_DOWN, 0x50, 0x50, 0x91, 0xA0},   {SDL_SCANCODE_PAGEDOWN, 0x51, 0x51, 0x76, 0xA1},
    {SDL_SCANCODE_INSERT, 0x52, 0x52, 0x92, 0xA2}, {SDL_SCANCODE_DELETE, 0x53, 0x53, 0x93, 0xA3},
    {SDL_SCANCODE_F1, 0x3B, 0x54, 0x5E, 0x68},     {SDL_SCANCODE_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDL_SCANCODE_F3, 0x3D, 0x56, 0x60, 0x6A},     {SDL_SCANCODE_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDL_SCANCODE_F5, 0x3F, 0x58, 0x62, 0x6C},     {SDL_SCANCODE_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDL_SCANCODE_F7, 0x41, 0x5A, 0x64, 0x6E},     {SDL_SCANCODE_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDL_SCANCODE_F9, 0x43, 0x5C, 0x66, 0x70},     {SDL_SCANCODE_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDL_SCANCODE_F11, 0x85, 0x87, 0x89, 0x8B},    {SDL_SCANCODE_F12, 0x86, 0x88, 0x8A, 0x8C},
}};

// Keypad keys with Num Lock off stand for the navigation keys; the centre key has its own
// code. Alt + keypad is the PC's decimal character entry, so it gives no code here.
struct KeypadNavigation {
  SDL_Scancode key;
  std::uint8_t plain;
  std::uint8_t ctrl;
};
constexpr std::array<KeypadNavigation, 11> kKeypadNavigation{{
    {SDL_SCANCODE_KP_7, 0x47, 0x77},
    {SDL_SCANCODE_KP_8, 0x48, 0x8D},
    {SDL_SCANCODE_KP_9, 0x49, 0x84},
    {SDL_SCANCODE_KP_4, 0x4B, 0x73},
    {SDL_SCANCODE_KP_5, 0x4C, 0x8F},
    {SDL_SCANCODE_KP_6, 0x4D, 0x74},
    {SDL_SCANCODE_KP_1, 0x4F, 0x75},
    {SDL_SCANCODE_KP_2, 0x50, 0x91},
    {SDL_SCANCODE_KP_3, 0x51, 0x76},
    {SDL_SCANCODE_KP_0, 0x52, 0x92},
    {SDL_SCANCODE_KP_PERIOD, 0x53, 0x93},
}};

// Keypad operator keys type their character alone; with Ctrl or Alt they have codes.
constexpr std::array<ExtendedCodes, 4> kKeypadOperators{{
    {SDL_SCANCODE_KP_DIVIDE, 0, 0, 0x95, 0xA4},
    {SDL_SCANCODE_KP_MULTIPLY, 0, 0, 0x96, 0x37},
    {SDL_SCANCODE_KP_MINUS, 0, 0, 0x8E, 0x4A},
    {SDL_SCANCODE_KP_PLUS, 0, 0, 0x90, 0x4E},
}};

// Alt + a key of the main block gives the key's scan code (digits and - = have their own).
struct AltCode {
  SDL_Scancode key;
  std::uint8_t code;
};
constexpr std::array<AltCode, 47> kAltCodes{{
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},           {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},           {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},           {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},           {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},           {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},       {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},       {SDL_SCANCODE_1, 0x78},
    {SDL_SCANCODE_2, 0x79},           {SDL_SCANCODE_3, 0x7A},
    {SDL_SCANCODE_4, 0x7B},           {SDL_SCANCODE_5, 0x7C},
    {SDL_SCANCODE_6, 0x7D},           {SDL_SCANCODE_7, 0x7E},
    {SDL_SCANCODE_8, 0x7F},           {SDL_SCANCODE_9, 0x80},
    {SDL_SCANCODE_0, 0x81},           {SDL_SCANCODE_MINUS, 0x82},
    {SDL_SCANCODE_EQUALS, 0x83},
}};

KeyCode extended(std::uint8_t code) {
  return KeyCode{kExtendedKey, static_cast<char>(code)};
}
KeyCode character(std::uint8_t code) {
  return KeyCode(1, static_cast<char>(code));
}

// The letter a key stands for: its key symbol in a Latin layout, else its position.
std::optional<char> latin_letter(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<char>(key.sym);
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
  return std::nullopt;
}

}  // namespace

KeyCode key_press_code(const SDL_Keysym& key) {
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool num_lock = (key.mod & KMOD_NUM) != 0;

  for (const ExtendedCodes& k : kExtendedKeys) {
    if (k.key != key.scancode) continue;
    const std::uint8_t code = alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain;
    return code != 0 ? extended(code) : KeyCode{};
  }
  if (!num_lock) {
    for (const KeypadNavigation& k : kKeypadNavigation) {
      if (k.key != key.scancode) continue;
      if (alt) return {};
      return extended(ctrl ? k.ctrl : k.plain);
    }
  }
  for (const ExtendedCodes& k : kKeypadOperators) {
    if (k.key != key.scancode) continue;
    const std::uint8_t code = alt ? k.alt : ctrl ? k.ctrl : 0;
    return code != 0 ? extended(code) : KeyCode{};
  }

  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE:
      return alt ? extended(0x01) : character(27);
    case SDL_SCANCODE_RETURN:
      return alt ? extended(0x1C) : character(ctrl ? 10 : 13);
    case SDL_SCANCODE_KP_ENTER:
      return alt ? extended(0xA6) : character(ctrl ? 10 : 13);
    case SDL_SCANCODE_TAB:
      return alt ? extended(0xA5) : ctrl ? extended(0x94) : shift ? extended(0x0F) : character(9);
    case SDL_SCANCODE_BACKSPACE:
      return alt ? extended(0x0E) : character(ctrl ? 127 : 8);
    default:
      break;
  }

  if (alt) {
    for (const AltCode& k : kAltCodes)
      if (k.key == key.scancode) return extended(k.code);
    return {};
  }
  if (ctrl) {
    if (const std::optional<char> letter = latin_letter(key))
      return character(static_cast<std::uint8_t>(*letter - 'a' + 1));
    switch (key.scancode) {
      case SDL_SCANCODE_LEFTBRACKET:
        return character(0x1B);
      case SDL_SCANCODE_BACKSLASH:
        return character(0x1C);
      case SDL_SCANCODE_RIGHTBRACKET:
        return character(0x1D);
      case SDL_SCANCODE_MINUS:
        return character(0x1F);
      default:
        break;
    }
  }
  return {};
}

std::optional<std::uint8_t> cp437_byte(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < kCp437High.size(); ++i)
    if (kCp437High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

std::string text_to_cp437(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    } else {
      ++i;  // a stray continuation byte or an invalid lead
      continue;
    }
    bool valid = i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    if (!valid) {
      ++i;  // resynchronise on the next byte
      continue;
    }
    i += length;
    if (const std::optional<std::uint8_t> byte = cp437_byte(c))
      out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::int32_t mouse_button_bits(std::uint32_t sdl_mask) {
  std::int32_t bits = 0;
  if (sdl_mask & SDL_BUTTON_LMASK) bits |= 1;
  if (sdl_mask & SDL_BUTTON_RMASK) bits |= 2;
  if (sdl_mask & SDL_BUTTON_MMASK) bits |= 4;
  if (sdl_mask & SDL_BUTTON_X1MASK) bits |= 8;
  if (sdl_mask & SDL_BUTTON_X2MASK) bits |= 16;
  return bits;
}

MouseState mouse_reading(const PointerFacts& facts, std::int32_t width, std::int32_t height,
                         const PictureLayout& layout) {
  if (!facts.entered || !facts.focused) return kMouseAway;
  const std::optional<ScreenPoint> at = screen_point(layout, width, height, facts.x, facts.y);
  if (!at) return kMouseAway;
  return MouseState{at->x, at->y, facts.wheel, mouse_button_bits(facts.sdl_buttons),
                    facts.grabbed ? 1 : 0};
}

}  // namespace fp
