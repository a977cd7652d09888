#include "platform/input.h"

#include <mutex>

#include "platform/runtime.h"

namespace fp {

// Both take the frame lock briefly: the presentation thread writes the mouse reading and the
// key queue while it holds it.

MouseState get_mouse() {
  Runtime& rt = runtime();
  std::lock_guard lock(rt.frame_mutex);
  return rt.input.read();
}

std::int32_t mouse_pressed() {
  Runtime& rt = runtime();
  std::lock_guard lock(rt.frame_mutex);
  return rt.input.pressed();
}

KeyCode read_key() {
  Runtime& rt = runtime();
  std::lock_guard lock(rt.frame_mutex);
  return rt.keys.pop();
}

}  // namespace fp
