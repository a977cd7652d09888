#include "platform/backends/headless/png_writer.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/picture_layout.h"
#include "platform/scaled_rows.h"

namespace fp {

bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height, std::int32_t scale) {
  if (xrgb == nullptr || width <= 0 || height <= 0 || scale < 1 || scale > kMaxPictureScale)
    return false;
  const auto out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  const std::size_t row_bytes = out_width * 3;
  std::vector<std::uint8_t> rgb(row_bytes * static_cast<std::size_t>(height) *
                                static_cast<std::size_t>(scale));
  std::vector<std::uint32_t> wide(out_width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    widen_row(xrgb + y * static_cast<std::size_t>(width), wide.data(),
              static_cast<std::size_t>(width), scale);
    std::uint8_t* const first = rgb.data() + y * static_cast<std::size_t>(scale) * row_bytes;
    for (std::size_t x = 0; x < out_width; ++x) {
      first[3 * x] = static_cast<std::uint8_t>(wide[x] >> 16);
      first[3 * x + 1] = static_cast<std::uint8_t>(wide[x] >> 8);
      first[3 * x + 2] = static_cast<std::uint8_t>(wide[x]);
    }
    for (std::int32_t k = 1; k < scale; ++k)
      std::memcpy(first + static_cast<std::size_t>(k) * row_bytes, first, row_bytes);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(out_width);
  image.height = static_cast<png_uint_32>(static_cast<std::size_t>(height) * scale);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace fp
