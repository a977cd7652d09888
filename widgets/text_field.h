#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace fp {

// Applies this frame's key to text (edited in place) at the shared cursor, which first moves
// to set_cursor unless it is -1; draws the field and the cursor; returns a copy of text.
std::string text_field(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       std::int32_t ox, std::int32_t oy, std::string& text, const KeyCode& key,
                       std::int32_t set_cursor);

// Draws the 2 x 16 cursor bar at logical (x, y) in its visible phase (0.2 s phases).
void blink_cursor(std::int32_t x, std::int32_t y);

}  // namespace fp
