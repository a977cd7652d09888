#pragma once

#include <cstdint>
#include <string>

namespace fp {

// Loads the named font image (or the last non-empty name) into a fresh 512 x 9 image every
// call and shows rows 1-8 of columns 0-383 as three 128 x 8 strips.
void font_preview(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t ox,
                  std::int32_t oy, const std::string& name);

}  // namespace fp
