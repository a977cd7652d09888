// Names of the default palette's entries that the program draws with. A BMP's colour table may
// recolour them at run time; the names stay those of the default palette.
#pragma once

#include <cstdint>

namespace fp::colour {

inline constexpr std::int32_t black = 0;
inline constexpr std::int32_t blue = 1;
inline constexpr std::int32_t cyan = 3;
inline constexpr std::int32_t red = 4;
inline constexpr std::int32_t light_grey = 7;
inline constexpr std::int32_t light_blue = 9;
inline constexpr std::int32_t light_green = 10;
inline constexpr std::int32_t light_cyan = 11;
inline constexpr std::int32_t light_red = 12;
inline constexpr std::int32_t white = 15;

}  // namespace fp::colour
