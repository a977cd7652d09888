/*
 * Encodes the scaled frame with libpng's simplified write API, leaving the size checks and pixel
 * conversion to scaled_rgb_rows.
 */
#include "platform/backends/headless/png_writer.h"

#include <png.h>

#include <cstring>

namespace fp {

bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height, std::int32_t scale) {
  const std::vector<std::uint8_t> rgb = scaled_rgb_rows(xrgb, width, height, scale, false);
  // Empty rows mean a refused size or factor, so the casts below only see positive numbers.
  if (rgb.empty()) return false;
  const auto out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(out_width);
  image.height = static_cast<png_uint_32>(static_cast<std::size_t>(height) * scale);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng the rows are tightly packed, as scaled_rgb_rows makes them.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace fp
