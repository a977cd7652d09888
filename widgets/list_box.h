#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fp {

// Names one per 16-pixel row with a scroll bar in the rightmost 20 columns; returns the name
// under the pointer while the left button is down, else "". first is kept in range. lit, when
// given, receives the index of the name lit under the pointer, or -1.
std::string list_box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::int32_t ox, std::int32_t oy, std::span<const std::string> names,
                     std::int32_t count, std::int32_t& first, std::int32_t* lit = nullptr);

}  // namespace fp
