// The icons make_icon draws: the desktop's 48 x 48 and the web page's 192 x 192, which must be
// the same picture with each pixel as a 4 x 4 block (no filtering, nothing shifted).
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Rgba {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<std::uint8_t> pixels;
};

Rgba read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgba out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    out = Rgba{};
  }
  return out;
}

TEST(Icons, TheWebIconIsTheDesktopIconInFourByFourBlocks) {
  const Rgba small = read_png(FONTPICK_GENERATED_DIR "/fontpick.png");
  const Rgba large = read_png(FONTPICK_GENERATED_DIR "/fontpick-192.png");
  ASSERT_EQ(small.width, 48u);
  ASSERT_EQ(small.height, 48u);
  ASSERT_EQ(large.width, 192u);
  ASSERT_EQ(large.height, 192u);
  std::size_t wrong = 0;
  for (std::size_t y = 0; y < 192; ++y)
    for (std::size_t x = 0; x < 192; ++x)
      for (std::size_t c = 0; c < 4; ++c)
        if (large.pixels[(y * 192 + x) * 4 + c] != small.pixels[((y / 4) * 48 + x / 4) * 4 + c])
          ++wrong;
  EXPECT_EQ(wrong, 0u);
  // Not an empty picture: the black square, the grey frame and the white letters are there.
  EXPECT_EQ(small.pixels[3], 0);                         // transparent margin
  EXPECT_EQ(small.pixels[(2 * 48 + 2) * 4], 170);        // the frame's corner
  EXPECT_EQ(small.pixels[(24 * 48 + 24) * 4 + 3], 255);  // inside: opaque
}

}  // namespace
