// Mouse and keyboard, as the back-end last delivered them. Neither call blocks.
#pragma once

#include "platform/types.h"

namespace fp {

MouseState get_mouse();
// The buttons that went down since the previous frame that read the mouse, the same for every
// call in a frame (MouseState bits). For a widget that acts on a press, not a level.
std::int32_t mouse_pressed();
KeyCode read_key();  // the oldest waiting key, removed from the queue, or ""

}  // namespace fp
