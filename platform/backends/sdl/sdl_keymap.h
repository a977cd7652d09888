// Turning the window's keyboard and mouse events into KeyCode and MouseState values. Pure
// functions, so every table entry can be tested without a window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backends/pc_keys.h"
#include "platform/types.h"

namespace fp {

// The KeyCode a key press gives by itself: Esc, Enter, Tab, Backspace, Ctrl + letter, and the
// keys without a character (0xFF + the PC BIOS extended code, modifiers included). "" when the
// press gives none: its character, if any, comes as a text event instead.
KeyCode key_press_code(const SDL_Keysym& key);

// SDL's button mask (SDL_BUTTON_LMASK ...) as MouseState bits: 0 left, 1 right, 2 middle,
// 3 and 4 the extra buttons.
std::int32_t mouse_button_bits(std::uint32_t sdl_mask);

}  // namespace fp
