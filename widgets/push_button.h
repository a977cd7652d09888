#pragma once

#include <cstdint>
#include <string>

namespace fp {

// A w x 16 framed button at (ox + x, oy + y); 1 while the left button is down over it.
std::int32_t push_button(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t ox,
                         std::int32_t oy, const std::string& caption);

}  // namespace fp
