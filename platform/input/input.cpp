#include "platform/input/input.h"

#include "platform/runtime.h"

namespace fp {

// Each takes the frame lock briefly (with_frame_lock: not again inside a bracket): the
// presentation thread writes the input state and the key queue while it holds it.

MouseState get_mouse() {
  Runtime& rt = runtime();
  return with_frame_lock(rt, [&] { return rt.input.state.read(); });
}

std::int32_t mouse_pressed() {
  Runtime& rt = runtime();
  return with_frame_lock(rt, [&] { return rt.input.state.pressed(); });
}

KeyCode read_key() {
  Runtime& rt = runtime();
  return with_frame_lock(rt, [&] { return rt.input.keys.pop(); });
}

}  // namespace fp
