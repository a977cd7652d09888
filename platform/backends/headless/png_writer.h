// Writing a presented XRGB8888 frame as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <string>

namespace fp {

// Each pixel becomes a scale x scale block (1 to kMaxPictureScale), so the PNG is
// width x scale by height x scale. false when the size or the factor is out of range or the
// file cannot be written.
bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height, std::int32_t scale = 1);

}  // namespace fp
