// Writing a presented XRGB8888 frame as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <string>

namespace fp {

// false when the size is empty or the file cannot be written.
bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height);

}  // namespace fp
