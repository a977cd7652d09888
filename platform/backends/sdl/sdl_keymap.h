// Turning the window's keyboard and mouse events into KeyCode and MouseState values. Pure
// functions, so every table entry can be tested without a window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backends/pc_keys.h"
#include "platform/picture_layout.h"
#include "platform/types.h"

namespace fp {

// The KeyCode a key press gives by itself: Esc, Enter, Tab, Backspace, Ctrl + letter, and the
// keys without a character (0xFF + the PC BIOS extended code, modifiers included). "" when the
// press gives none: its character, if any, comes as a text event instead.
KeyCode key_press_code(const SDL_Keysym& key);

// SDL's button mask (SDL_BUTTON_LMASK ...) as MouseState bits: 0 left, 1 right, 2 middle,
// 3 and 4 the extra buttons.
std::int32_t mouse_button_bits(std::uint32_t sdl_mask);

// What the back-end knows about the pointer after handling the pending events.
struct PointerFacts {
  bool entered = false;  // the pointer is over the window (enter seen, no leave since)
  bool focused = false;  // the window has the input focus
  std::int32_t x = 0;    // last position, in SDL's window coordinates
  std::int32_t y = 0;
  std::uint32_t sdl_buttons = 0;
  std::int32_t wheel = 0;  // steps so far, away from the user counting up
  bool grabbed = false;    // the pointer is confined to the window
};

// The reading get_mouse reports: all five -1 unless the pointer lies on the width x height
// screen's picture (placed in the window by layout) and the window has the focus. x and y are
// screen pixels, whatever the factor.
MouseState mouse_reading(const PointerFacts& facts, std::int32_t width, std::int32_t height,
                         const PictureLayout& layout = {});

}  // namespace fp
