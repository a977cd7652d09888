#pragma once

#include <cstdint>

namespace fp {

// A vertical scroll bar; -1 while the left button is held on the up arrow, +1 on the down one.
std::int32_t scroll_bar(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        std::int32_t ox, std::int32_t oy, std::int32_t visible, std::int32_t total,
                        std::int32_t first);

}  // namespace fp
