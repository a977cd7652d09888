// Mouse and keyboard, as the back-end last delivered them. Neither call blocks.
#pragma once

#include "platform/types.h"

namespace fp {

MouseState get_mouse();
KeyCode read_key();  // the oldest waiting key, removed from the queue, or ""

}  // namespace fp
