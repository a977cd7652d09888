// The README's ImageMagick commands, run as a user would run them on a PNG of their own: the
// BMPs they make have the promised depth and preview the PNG's pixels exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support.h"

namespace fp {
namespace {

using test::Frame;

// The README's indented "convert" commands, each with its continuation lines joined.
std::vector<std::string> readme_convert_commands() {
  std::ifstream readme(std::string(FONTPICK_SOURCE_DIR) + "/README.md");
  std::vector<std::string> commands;
  bool continued = false;
  for (std::string line; std::getline(readme, line);) {
    if (continued) {
      commands.back() += " " + line.substr(line.find_first_not_of(' '));
    } else if (line.starts_with("    convert ")) {
      commands.push_back(line.substr(4));
    } else {
      continue;
    }
    continued = commands.back().ends_with("\\\\");
    if (continued) commands.back().pop_back();
  }
  return commands;
}

// A glyph-like picture: white dots on black in rows 1-8, a header-like row 0.
bool white_at(std::int32_t x, std::int32_t y) {
  if (y == 0) return x % 3 == 0;
  return (x * 5 + y * 3) % 7 == 0 || (x / 8 + y) % 9 == 0;
}

void write_png(const test::fs::path& path) {
  std::vector<std::uint8_t> rgb;
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 512; ++x)
      for (int c = 0; c < 3; ++c) rgb.push_back(white_at(x, y) ? 255 : 0);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 512;
  image.height = 9;
  image.format = PNG_FORMAT_RGB;
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr), 0);
}

std::uint32_t bits_per_pixel(const test::fs::path& bmp) {
  const test::Bytes b = test::read_file(bmp);
  return b.size() > 30 ? static_cast<std::uint32_t>(b[28] | b[29] << 8) : 0;
}

TEST(Readme, ImageMagickCommandsMakeBitmapsThatPreviewThePicture) {
  if (std::system("test -x /usr/bin/convert") != 0) GTEST_SKIP() << "ImageMagick is missing";
  const std::vector<std::string> commands = readme_convert_commands();
  ASSERT_EQ(commands.size(), 3u);

  test::TempDir dir;
  test::fs::copy_file(std::string(FONTPICK_DEMO_DIR) + "/font16", dir / "font16");
  write_png(dir / "glyphs.png");
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    // The system's own ImageMagick, as a user's shell finds it.
    const std::string line = "cd '" + dir.path().string() + "' && PATH=/usr/bin:/bin " + command;
    ASSERT_EQ(std::system(line.c_str()), 0);
  }
  // A 24-bit BMP, as most programs save one: the README says it shows an empty pane.
  const std::string truecolour = "cd '" + dir.path().string() +
                                 "' && PATH=/usr/bin:/bin convert glyphs.png -type TrueColor "
                                 "-compress none BMP3:glyphs24.bmp";
  ASSERT_EQ(std::system(truecolour.c_str()), 0);

  struct Case {
    const char* name;
    std::uint32_t bits;
    bool shows_picture;  // else an empty pane, and the screen keeps its colours
  };
  const Case cases[] = {
      {"glyphs4.bmp", 4, true},
      {"glyphs8.bmp", 8, true},
      {"glyphs24.bmp", 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bits_per_pixel(dir / c.name), c.bits);
    const std::string script = std::string("at 100 mouse 10 10 1\nat 110 mouse 300 300\n") +
                               "at 200 type " + c.name + "\nat 300 capture shot.png\n" +
                               "at 400 key 1b\nat 500 key 1b\n";
    ASSERT_EQ(test::run_binary(dir.path(), script), 0);
    Frame f;
    ASSERT_TRUE(test::read_png(dir / "shot.png", f));
    // The pane (440, 90), 170 x 300: the strips of columns 0-383 of rows 1-8 from (442, 92).
    for (std::int32_t y = 90; y <= 389; ++y)
      for (std::int32_t x = 440; x <= 609; ++x) {
        const std::int32_t u = x - 442;
        const std::int32_t v = y - 92;
        const bool in_strips = u >= 0 && u < 128 && v >= 0 && v < 24;
        const bool white = c.shows_picture && in_strips && white_at(u + 128 * (v / 8), 1 + v % 8);
        ASSERT_EQ(f.at(x, y), white ? 0xFFFFFFu : 0x000000u) << x << "," << y;
      }
    if (!c.shows_picture) {
      EXPECT_EQ(f.at(19, 59), 0xAAAAAAu) << "the dialog's grey frame";
    }
  }
}

}  // namespace
}  // namespace fp
