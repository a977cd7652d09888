// The data the build made from the console fonts: font16, the built-in glyphs and the samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/text_font.h"
#include "tools/psf_font.h"

namespace fp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so the tests assert the size
// before they index into the result.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian number by starting at its highest byte: 00 10 00 00 gives 0x1000 = 4096.
// The access through `at` throws past the end instead of reading beyond the vector.
std::uint32_t le(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

// A font that cannot be read records a failure and gives an empty PsfFont, so the caller's loop
// runs on. An ASSERT would not compile here, as the function returns a value.
PsfFont font(const char* name) {
  std::string error;
  auto f = read_psf_file(std::string(FONTPICK_CONSOLEFONTS "/") + name, error);
  EXPECT_TRUE(f) << error;
  return f ? *f : PsfFont{};
}

// Bit 7 - k moves to bit k and the other way round, so 0xC0 becomes 0x03. Applying it twice gives
// the row back.
std::uint8_t mirrored(std::uint8_t row) {
  std::uint8_t out = 0;
  for (int k = 0; k < 8; ++k)
    if (row >> k & 1) out |= static_cast<std::uint8_t>(0x80 >> k);
  return out;
}

// Row r of a glyph from the font file, in the runtime's order (bit 0 the leftmost pixel).
std::uint8_t psf_row(const PsfFont& f, char32_t code_point, int r) {
  // An empty glyph reads as blank rows, so codes that must stay blank go through the same
  // comparison as the drawn ones. `r` must be below the glyph's height.
  const auto glyph = f.glyph_for(code_point);
  return glyph.empty() ? 0 : mirrored(glyph[static_cast<std::size_t>(r)]);
}

TEST(Font16, IsA0xFEBlockOfTheCp1251TableWithBitZeroLeftmost) {
  const Bytes file = read_file(FONTPICK_DEMO_DIR "/font16");
  // 5 header bytes plus 256 glyphs of 16 rows. This has to stop the test on failure, because the
  // loop below indexes up to byte 4100 unchecked.
  ASSERT_EQ(file.size(), 4101u);
  EXPECT_EQ(file[0], 0xFE);
  EXPECT_EQ(le(file, 1, 4), 4096u);
  const PsfFont cyr = font("FullCyrSlav-VGA16.psf.gz");
  // 'О' (0xCE) is symmetric in shape but not in its bytes, so a mirrored table would show.
  const struct {
    int code;
    char32_t code_point;
  } cases[] = {{0xCE, U'О'}, {0xC0, U'А'}, {0xFF, U'я'}, {0xA8, U'Ё'},
               {0xB9, U'№'}, {0x41, U'A'}, {0x98, 0},    {0x00, 0}};
  for (const auto& c : cases) {
    bool any_ink = false;
    bool symmetric = true;
    for (int r = 0; r < 16; ++r) {
      // Glyphs follow each other in code order, one byte a row: 0xCE starts at 5 + 206 * 16 =
      // 3301.
      const std::uint8_t row = file[5 + static_cast<std::size_t>(c.code * 16 + r)];
      EXPECT_EQ(row, psf_row(cyr, c.code_point, r)) << "code " << c.code << " row " << r;
      any_ink |= row != 0;
      symmetric &= row == mirrored(row);
    }
    // Two blank glyphs would agree row by row, so ink is required exactly where a code point is
    // named.
    EXPECT_EQ(any_ink, c.code_point != 0) << "code " << c.code;
    if (c.code == 0xCE) {
      EXPECT_FALSE(symmetric);
    }
  }
}

TEST(BuiltinGlyphs, EachFaceIsItsFontInCp437OrderBitReversed) {
  const struct {
    // Start of the face in the one shared array. Each face has 256 glyphs of `height` bytes: 256 *
    // 8 = 2048, then 2048 + 256 * 14 = 5632.
    std::size_t offset;
    int height;
    const char* file;
    int code;
    char32_t code_point;
  } cases[] = {
      {0, 8, "Uni2-VGA8.psf.gz", 0x41, U'A'},
      {0, 8, "Uni2-VGA8.psf.gz", 0x10, U'▶'},  // listed at U+25B6 instead of U+25BA
      {0, 8, "Uni2-VGA8.psf.gz", 0x9E, 0},     // the 8x8 font has no ₧: blank
      {2048, 14, "FullGreek-Terminus14.psf.gz", 0x41, U'A'},
      {2048, 14, "Uni2-Terminus14.psf.gz", 0x86, U'å'},
      {5632, 16, "FullGreek-VGA16.psf.gz", 0x41, U'A'},
      {5632, 16, "FullGreek-VGA16.psf.gz", 0x01, U'☺'},
      {5632, 16, "FullGreek-VGA16.psf.gz", 0xB0, U'░'},
      {5632, 16, "Uni2-VGA16.psf.gz", 0x95, U'ò'},
      {5632, 16, "FullGreek-VGA16.psf.gz", 0x00, 0},  // blank, not a missing-glyph box
  };
  for (const auto& c : cases) {
    // The font is chosen for each case, since one face can draw on several files: the 14-row face
    // takes 'A' from one and 'å' from another.
    const PsfFont f = font(c.file);
    bool any_ink = false;
    for (int r = 0; r < c.height; ++r) {
      // For 'A' in the 14-row face the first row is at 2048 + 65 * 14 = 2958.
      const std::uint8_t row =
          kBuiltinGlyphs[c.offset + static_cast<std::size_t>(c.code * c.height + r)];
      EXPECT_EQ(row, psf_row(f, c.code_point, r)) << c.file << " code " << c.code << " row " << r;
      any_ink |= row != 0;
    }
    EXPECT_EQ(any_ink, c.code_point != 0) << c.file << " code " << c.code;
  }
}

// Every sample sits in fonts/ and, byte for byte the same, in the demo directory itself.
Bytes sample(const std::string& name) {
  const Bytes in_fonts = read_file(FONTPICK_DEMO_DIR "/fonts/" + name);
  // Two missing files would compare equal as empty; the callers' size assertions catch that.
  EXPECT_EQ(in_fonts, read_file(FONTPICK_DEMO_DIR "/" + name)) << name;
  return in_fonts;
}

// Rows 1-8 hold the 8x8 glyphs of codes 32.. at 8 pixels each: check 'A' against the built-in
// 8x8 table, `pixel(x, y)` giving the sample's palette index.
template <typename Pixel>
void expect_strip_shows_a(const std::string& name, std::uint8_t ink, Pixel pixel) {
  // 'A' is the 34th glyph of the strip, so it covers x 264 to 271.
  const int x0 = ('A' - 32) * 8;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) {
      // The 8x8 face starts at offset 0 of the array, so no face offset is added. Bit k is pixel k
      // from the left.
      const bool set = kBuiltinGlyphs[static_cast<std::size_t>('A' * 8 + r)] >> k & 1;
      EXPECT_EQ(pixel(x0 + k, 1 + r), set ? ink : 0) << name << " x " << x0 + k << " y " << 1 + r;
    }
}

TEST(FontSamples, BlockFilesHoldA512x9ImageWithTheHeaderRow) {
  const struct {
    const char* name;
    std::size_t payload_at;
    std::uint8_t ink;
  } cases[] = {{"glyphs-fe.fnt", 5, 15}, {"glyphs-fd.fnt", 7, 14}};
  for (const auto& c : cases) {
    const Bytes file = sample(c.name);
    // The payload is a 32-byte image header plus 512 * 9 pixel bytes, 4640 in all.
    ASSERT_EQ(file.size(), c.payload_at + 4640) << c.name;
    // The two block kinds keep the payload size in different places: four bytes at 1 for 0xFE, two
    // bytes at 5 for 0xFD.
    if (c.payload_at == 5) {
      EXPECT_EQ(file[0], 0xFE);
      EXPECT_EQ(le(file, 1, 4), 4640u);
    } else {
      EXPECT_EQ(file[0], 0xFD);
      EXPECT_EQ(le(file, 5, 2), 4640u);
    }
    const Bytes image(file.begin() + static_cast<std::ptrdiff_t>(c.payload_at), file.end());
    EXPECT_EQ(le(image, 0, 4), 7u);     // type
    EXPECT_EQ(le(image, 4, 4), 1u);     // bytes per pixel
    EXPECT_EQ(le(image, 8, 4), 512u);   // width
    EXPECT_EQ(le(image, 12, 4), 9u);    // height
    EXPECT_EQ(le(image, 16, 4), 512u);  // pitch
    EXPECT_EQ(Bytes(image.begin() + 20, image.begin() + 32), Bytes(12, 0));
    const std::uint8_t* row0 = &image[32];
    EXPECT_EQ(row0[0], 0);  // version
    EXPECT_EQ(row0[1], 32);
    EXPECT_EQ(row0[2], 95);
    // 64 glyphs of 8 pixels fill the 512-pixel width exactly.
    for (int c2 = 0; c2 < 64; ++c2) EXPECT_EQ(row0[3 + c2], 8);
    expect_strip_shows_a(c.name, c.ink, [&](int x, int y) {
      return image[32 + static_cast<std::size_t>(y * 512 + x)];
    });
  }
}

TEST(FontSamples, BmpsOf8_4And1BitsWithTheirOwnColourTables) {
  const struct {
    const char* name;
    int bits;
    bool top_down;
    std::uint8_t ink;
  } cases[] = {{"glyphs8.bmp", 8, false, 13},
               {"glyphs8-topdown.bmp", 8, true, 13},
               {"glyphs4.bmp", 4, false, 14},
               {"glyphs1.bmp", 1, false, 1}};
  for (const auto& c : cases) {
    const Bytes file = sample(c.name);
    const std::size_t entries = std::size_t{1} << c.bits;
    // Gives 512, 256 or 64 bytes. All are multiples of 4, so the rows need no BMP padding.
    const std::size_t row_bytes = 512 * static_cast<std::size_t>(c.bits) / 8;
    // File header, info header, then four bytes for each colour: 1078, 118 or 62 for 8, 4 or 1
    // bits.
    const std::size_t pixels_at = 14 + 40 + 4 * entries;
    ASSERT_EQ(file.size(), pixels_at + 9 * row_bytes) << c.name;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le(file, 2, 4), file.size());
    EXPECT_EQ(le(file, 10, 4), pixels_at);
    EXPECT_EQ(le(file, 14, 4), 40u);
    EXPECT_EQ(le(file, 18, 4), 512u);
    // A negative height marks rows stored from the top; the cast turns 0xFFFFFFF7 back into -9.
    EXPECT_EQ(static_cast<std::int32_t>(le(file, 22, 4)), c.top_down ? -9 : 9);
    EXPECT_EQ(le(file, 26, 2), 1u);
    EXPECT_EQ(le(file, 28, 2), static_cast<std::uint32_t>(c.bits));
    EXPECT_EQ(le(file, 30, 4), 0u);  // uncompressed
    // The ink is a colour that stands out from the black background in the file's table.
    const std::size_t ink_entry = 54 + 4 * std::size_t{c.ink};
    EXPECT_GT(file[ink_entry] + file[ink_entry + 1] + file[ink_entry + 2], 200) << c.name;
    expect_strip_shows_a(c.name, c.ink, [&](int x, int y) {
      // Bottom-up files store the last row first, so y = 1 is file row 7.
      const int file_row = c.top_down ? y : 8 - y;
      const std::size_t bit = static_cast<std::size_t>(x * c.bits);
      const std::uint8_t byte =
          file[pixels_at + static_cast<std::size_t>(file_row) * row_bytes + bit / 8];
      // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 264 shifts by 4
      // and x = 265 by 0; at 8 bits the shift is 0 throughout.
      return static_cast<std::uint8_t>(byte >> (8 - c.bits - bit % 8) & (entries - 1));
    });
  }
}

}  // namespace
}  // namespace fp
