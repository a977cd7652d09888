// SDL's input in the runtime's terms. In order: SDL's scancodes as PC key positions (the
// extended-code tables themselves are platform/backends/pc_keys.cpp); key_press_code; the mouse
// reading.
#include "platform/backends/sdl/sdl_keymap.h"

#include <array>

namespace fp {
namespace {

// The order of the rows has no effect: no scancode appears twice, and key_at scans them after its
// runs have failed to match.
struct NamedScancode {
  SDL_Scancode scancode;
  PcKey key;
};

// The keys outside the runs that key_at maps by offset.
constexpr std::array<NamedScancode, 32> kNamedScancodes{{
    {SDL_SCANCODE_ESCAPE, PcKey::escape},
    {SDL_SCANCODE_RETURN, PcKey::enter},
    {SDL_SCANCODE_TAB, PcKey::tab},
    {SDL_SCANCODE_BACKSPACE, PcKey::backspace},
    {SDL_SCANCODE_HOME, PcKey::home},
    {SDL_SCANCODE_UP, PcKey::up},
    {SDL_SCANCODE_PAGEUP, PcKey::page_up},
    {SDL_SCANCODE_LEFT, PcKey::left},
    {SDL_SCANCODE_RIGHT, PcKey::right},
    {SDL_SCANCODE_END, PcKey::end},
    {SDL_SCANCODE_DOWN, PcKey::down},
    {SDL_SCANCODE_PAGEDOWN, PcKey::page_down},
    {SDL_SCANCODE_INSERT, PcKey::insert},
    {SDL_SCANCODE_DELETE, PcKey::del},
    {SDL_SCANCODE_KP_0, PcKey::keypad_0},
    {SDL_SCANCODE_KP_PERIOD, PcKey::keypad_period},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::keypad_divide},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::keypad_multiply},
    {SDL_SCANCODE_KP_MINUS, PcKey::keypad_minus},
    {SDL_SCANCODE_KP_PLUS, PcKey::keypad_plus},
    {SDL_SCANCODE_KP_ENTER, PcKey::keypad_enter},
    {SDL_SCANCODE_MINUS, PcKey::minus},
    {SDL_SCANCODE_EQUALS, PcKey::equals},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, PcKey::right_bracket},
    {SDL_SCANCODE_BACKSLASH, PcKey::backslash},
    {SDL_SCANCODE_SEMICOLON, PcKey::semicolon},
    {SDL_SCANCODE_APOSTROPHE, PcKey::apostrophe},
    {SDL_SCANCODE_GRAVE, PcKey::grave},
    {SDL_SCANCODE_COMMA, PcKey::comma},
    {SDL_SCANCODE_PERIOD, PcKey::period},
    {SDL_SCANCODE_SLASH, PcKey::slash},
}};

// Works only while PcKey lists each run in SDL's order without gaps. Nothing is checked here;
// key_at's bounds keep the offset inside the run. SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A, so it
// becomes the value 2 past PcKey::a.
PcKey offset_key(PcKey first, int offset) {
  return static_cast<PcKey>(static_cast<int>(first) + offset);
}

// SDL's scancodes are the USB keyboard's: letters, 1..0, F1..F12 and keypad 1..9 run in order.
PcKey key_at(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return offset_key(PcKey::a, scancode - SDL_SCANCODE_A);
  // SDL_SCANCODE_0 follows SDL_SCANCODE_9, so the 0 key has offset 9 from digit_1.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
    return offset_key(PcKey::digit_1, scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return offset_key(PcKey::f1, scancode - SDL_SCANCODE_F1);
  // Keypad 0 comes after keypad 9 in SDL's numbering, so it is outside this run and has its own
  // row in kNamedScancodes.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return offset_key(PcKey::keypad_1, scancode - SDL_SCANCODE_KP_1);
  for (const NamedScancode& named : kNamedScancodes)
    if (named.scancode == scancode) return named.key;
  return PcKey::none;
}

}  // namespace

// A scancode that key_at doesn't know still reaches pc_key_code, as PcKey::none with its
// modifiers.
KeyCode key_press_code(const SDL_Keysym& key) {
  PcKeyPress press;
  press.key = key_at(key.scancode);
  press.shift = (key.mod & KMOD_SHIFT) != 0;
  press.ctrl = (key.mod & KMOD_CTRL) != 0;
  press.alt = (key.mod & KMOD_ALT) != 0;
  press.num_lock = (key.mod & KMOD_NUM) != 0;
  // The scancode gives the position, the sym what the user's layout puts there: on a French layout
  // the key at SDL_SCANCODE_Q has the letter a. SDLK_a to SDLK_z are the ASCII codes, so the cast
  // loses nothing.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) press.layout_letter = static_cast<char>(key.sym);
  return pc_key_code(press);
}

// Bit by bit, because SDL numbers the middle button before the right one: left and right held is
// mask 5 in SDL and 3 here.
std::int32_t mouse_button_bits(std::uint32_t sdl_mask) {
  std::int32_t bits = 0;
  if (sdl_mask & SDL_BUTTON_LMASK) bits |= 1;
  if (sdl_mask & SDL_BUTTON_RMASK) bits |= 2;
  if (sdl_mask & SDL_BUTTON_MMASK) bits |= 4;
  if (sdl_mask & SDL_BUTTON_X1MASK) bits |= 8;
  if (sdl_mask & SDL_BUTTON_X2MASK) bits |= 16;
  return bits;
}

}  // namespace fp
