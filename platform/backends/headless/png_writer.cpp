#include "platform/backends/headless/png_writer.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace fp {

bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height) {
  if (xrgb == nullptr || width <= 0 || height <= 0) return false;
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(xrgb[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(xrgb[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(xrgb[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace fp
