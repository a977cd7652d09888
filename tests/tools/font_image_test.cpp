// The font-image writers the build tools and fontpick-make share, read back by the program's
// own readers.
#include "tools/font_image.h"

#include <gtest/gtest.h>

#include "files/bmp_reader.h"
#include "files/load_from_bytes.h"
#include "platform/draw/screen_pixels.h"
#include "platform/platform.h"
#include "platform/runtime_fwd.h"
#include "tools/output_file.h"

namespace fp {
namespace {

// Every index 0-255 somewhere, in a pattern a wrong row order or bit order would break.
FontPicture pattern() {
  FontPicture p;
  for (int y = 0; y < kFontImageHeight; ++y)
    for (int x = 0; x < kFontImageWidth; ++x)
      p.at(x, y) = static_cast<std::uint8_t>(x * 7 + y * 31);
  return p;
}

std::vector<Rgb8> colours(int count) {
  std::vector<Rgb8> c;
  for (int i = 0; i < count; ++i)
    c.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                 static_cast<std::uint8_t>(i * 3)});
  return c;
}

TEST(FontImage, BmpsOf1_4And8BitsReadBackAsTheirIndicesAndColours) {
  reset_runtime("headless");  // a BMP is read only while a screen is open
  open_screen(640, 480, 8, 1, true, 0);
  const FontPicture picture = pattern();
  for (const int bits : {1, 4, 8})
    for (const bool top_down : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (top_down ? " top-down" : " bottom-up"));
      const int entries = 1 << bits;
      const std::vector<Rgb8> table = colours(entries);
      const std::vector<std::uint8_t> file = bmp_file(picture, bits, table, top_down);
      Image image(kImageHeaderSize + 512 * 9);
      for (auto [at, v] : {std::pair{0u, 7u}, {4u, 1u}, {8u, 512u}, {12u, 9u}, {16u, 512u}})
        image.set_field(at, v);
      Palette palette{};
      ASSERT_EQ(read_bmp(file, image, &palette), kResultOk);
      for (int y = 0; y < kFontImageHeight; ++y)
        for (int x = 0; x < kFontImageWidth; ++x)
          ASSERT_EQ(image.bytes()[kImageHeaderSize + static_cast<std::size_t>(y * 512 + x)],
                    picture.at(x, y) & (entries - 1))
              << x << "," << y;
      for (int i = 0; i < entries; ++i) {
        const Rgb8& want = table[static_cast<std::size_t>(i)];
        EXPECT_EQ(palette[static_cast<std::size_t>(i)], (Rgb{want[0], want[1], want[2]})) << i;
      }
    }
  reset_runtime();
}

TEST(FontImage, TheBlockFileHoldsTheImageTheReaderFillsThePreviewWith) {
  const FontPicture picture = pattern();
  for (const auto& file :
       {block_file_fe(image_payload(picture)), block_file_fd(image_payload(picture))}) {
    Image image(kImageHeaderSize + 512 * 9);
    ASSERT_EQ(load_from_bytes(file, image, nullptr), kResultOk);
    EXPECT_EQ(image.type(), kImageType);
    EXPECT_EQ(image.bytes_per_pixel(), 1u);
    EXPECT_EQ(image.width(), 512u);
    EXPECT_EQ(image.height(), 9u);
    EXPECT_EQ(image.pitch(), 512u);
    EXPECT_TRUE(std::equal(picture.pixels.begin(), picture.pixels.end(),
                           image.bytes().begin() + kImageHeaderSize));
  }
}

// The tools keep their own copy of the runtime's default palette; a BMP whose table is this
// copy must recolour nothing.
TEST(FontImage, TheToolsDefaultPaletteIsTheRuntimes) {
  const std::vector<Rgb8> tools = default_palette_rgb();
  ASSERT_EQ(tools.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_EQ((Rgb{tools[i][0], tools[i][1], tools[i][2]}), default_palette()[i]) << i;
}

TEST(FontImage, HeaderRowAndCells) {
  FontPicture p;
  put_header_row(p, 0x20, 0x5F);
  const std::array<std::uint8_t, 8> rows = {0x01, 0x80, 0, 0, 0, 0, 0, 0xFF};
  put_cell(p, 63, rows, 9, 2);
  EXPECT_EQ(p.at(0, 0), 0);
  EXPECT_EQ(p.at(1, 0), 0x20);
  EXPECT_EQ(p.at(2, 0), 0x5F);
  EXPECT_EQ(p.at(3, 0), 8);
  EXPECT_EQ(p.at(66, 0), 8);
  EXPECT_EQ(p.at(67, 0), 0);
  EXPECT_EQ(p.at(504, 1), 9);  // bit 0: the leftmost pixel
  EXPECT_EQ(p.at(505, 1), 2);
  EXPECT_EQ(p.at(511, 2), 9);  // bit 7: the rightmost
  EXPECT_EQ(p.at(503, 1), 0);  // cell 62 untouched
  for (int k = 0; k < 8; ++k) EXPECT_EQ(p.at(504 + k, 8), 9);
}

}  // namespace
}  // namespace fp
