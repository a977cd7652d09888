// Writing a presented XRGB8888 frame as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fp {

// Each pixel becomes a scale x scale block (1 to kMaxPictureScale), so the PNG is
// width x scale by height x scale. false when the size or the factor is out of range or the
// file cannot be written.
bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height, std::int32_t scale = 1);

// The frame as the 24-bit rows write_rgb_png encodes (one form per system), each pixel a
// scale x scale block, red first or, with bgr, blue first; empty when the size or the factor is
// out of range.
std::vector<std::uint8_t> scaled_rgb_rows(const std::uint32_t* xrgb, std::int32_t width,
                                          std::int32_t height, std::int32_t scale, bool bgr);

}  // namespace fp
