// A small screen in a runtime of the test's own, for presentation tests: all pixels 0, every
// row marked changed, the default palette.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace fp::test {

inline void set_up_memory_screen(Runtime& rt, std::int32_t width, std::int32_t height) {
  rt.screen.width = width;
  rt.screen.height = height;
  rt.screen.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  rt.screen.row_changed.assign(static_cast<std::size_t>(height), 1);
  rt.screen.palette = default_palette();
}

}  // namespace fp::test
