/*
 * Builds small PSF1 and PSF2 fonts in memory, runs them through parse_psf and checks which glyph
 * each code point reaches. The refusal test damages copies of the same two fixtures at fixed byte
 * offsets, so a change to a fixture's layout also moves what those cases hit. A last test goes
 * through read_psf_file with a gzipped console font and a path that does not exist.
 */
#include "tools/psf_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PSF1, 256 glyphs of height 2 with a Unicode table: glyph g has rows {g, 0x80}. Glyph 1 lists
// U+0041 and, after a sequence, nothing more; glyph 2 lists U+263A and U+0041 again.
Bytes psf1_fixture() {
  Bytes b = {0x36, 0x04, 0x02, 2};
  for (int g = 0; g < 256; ++g) b.insert(b.end(), {static_cast<std::uint8_t>(g), 0x80});
  for (int g = 0; g < 256; ++g) {
    if (g == 1) b.insert(b.end(), {0x41, 0x00, 0xFE, 0xFF, 0x42, 0x00, 0x01, 0x03});
    if (g == 2) b.insert(b.end(), {0x3A, 0x26, 0x41, 0x00});
    // Table entries carry no glyph number, only their order, so even a glyph that lists nothing
    // needs its 0xFFFF terminator.
    b.insert(b.end(), {0xFF, 0xFF});
  }
  return b;
}

// Appends v lowest byte first, the order of PSF2 header fields: 36 becomes 24 00 00 00 in hex.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// PSF2, 3 glyphs 10 wide (2 bytes per row), 2 high, header of 36 bytes (4 spare bytes).
// Glyph 0 lists "é" (2-byte UTF-8), glyph 2 lists U+25B6 (3-byte) then a sequence.
Bytes psf2_fixture() {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t v : {0u, 36u, 1u, 3u, 4u, 2u, 10u}) put32(b, v);
  // The magic and seven fields take 32 bytes, so these four fill the declared 36. Glyphs looked
  // for at 32 would be one glyph off, and U+25B6 would give 1 instead of 2.
  put32(b, 0xDEADBEEF);
  for (int g = 0; g < 3; ++g)
    b.insert(b.end(), {static_cast<std::uint8_t>(g), 0xC0, 0x11, static_cast<std::uint8_t>(g)});
  // The lone second 0xFF is glyph 1's empty entry; without it the U+25B6 list would fall to glyph
  // 1.
  b.insert(b.end(), {0xC3, 0xA9, 0xFF, 0xFF, 0xE2, 0x96, 0xB6, 0xFE, 0x41, 0xCC, 0x81, 0xFF});
  return b;
}

TEST(PsfFont, Psf1GlyphsByCodePointFirstListingWinsSequencesSkipped) {
  std::string error;
  const auto font = parse_psf(psf1_fixture(), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 2);
  EXPECT_EQ(font->glyph_count, 256u);
  EXPECT_EQ(font->glyph_for(U'A').size(), 2u);
  EXPECT_EQ(font->glyph_for(U'A')[0], 1);
  EXPECT_EQ(font->glyph_for(U'A')[1], 0x80);
  EXPECT_EQ(font->glyph_for(U'☺')[0], 2);
  EXPECT_TRUE(font->glyph_for(U'B').empty());  // only inside a sequence
  EXPECT_TRUE(font->glyph_for(0x0301).empty());
}

TEST(PsfFont, Psf2WideGlyphsAndUtf8Table) {
  std::string error;
  const auto font = parse_psf(psf2_fixture(), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->width, 10);
  EXPECT_EQ(font->bytes_per_row, 2u);
  // Comparing addresses shows that the lookup returns a view of glyph 0 itself, not of equal bytes
  // elsewhere.
  EXPECT_EQ(font->glyph_for(U'é').data(), font->glyph(0).data());
  ASSERT_EQ(font->glyph_for(U'▶').size(), 4u);
  EXPECT_EQ(font->glyph_for(U'▶')[0], 2);
  EXPECT_EQ(font->glyph_for(U'▶')[3], 2);
  EXPECT_TRUE(font->glyph_for(U'A').empty());
  EXPECT_TRUE(font->glyph(3).empty());
}

TEST(PsfFont, RefusesBrokenFilesWithoutReadingPastThem) {
  Bytes bad_psf2_size = psf2_fixture();
  bad_psf2_size[20] = 5;  // bytes per glyph no longer width x height
  Bytes huge_psf2 = psf2_fixture();
  // 0xFFFFFFFF glyphs of 4 bytes overflow a 32-bit product as well as the file.
  huge_psf2[16] = huge_psf2[17] = huge_psf2[18] = huge_psf2[19] = 0xFF;  // glyph count
  const Bytes psf1 = psf1_fixture();
  const Bytes psf2 = psf2_fixture();
  Bytes bad_utf8 = psf2_fixture();
  // The table starts at 48, after the 36-byte header and 3 x 4 glyph bytes. 0xC3 announces a
  // continuation byte, which 0x41 is not.
  bad_utf8[36 + 12] = 0xC3;
  bad_utf8[36 + 13] = 0x41;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not a font", {'B', 'M', 0, 0, 0, 0}},
      {"PSF1 header only", {0x36, 0x04, 0x00, 16}},
      {"PSF1 height 0", {0x36, 0x04, 0x00, 0}},
      {"PSF1 cut in the glyphs", Bytes(psf1.begin(), psf1.begin() + 300)},
      {"PSF1 cut in the table", Bytes(psf1.begin(), psf1.end() - 3)},
      {"PSF2 cut in the header", Bytes(psf2.begin(), psf2.begin() + 20)},
      {"PSF2 cut in the table", Bytes(psf2.begin(), psf2.end() - 1)},
      {"PSF2 bytes per glyph", bad_psf2_size},
      {"PSF2 glyph count", huge_psf2},
      {"PSF2 malformed UTF-8", bad_utf8},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_psf(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(PsfFont, ReadsGzipFilesAndReportsMissingOnes) {
  std::string error;
  const auto font = read_psf_file(FONTPICK_CONSOLEFONTS "/Uni2-VGA8.psf.gz", error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->height, 8);
  EXPECT_FALSE(font->glyph_for(U'A').empty());
  EXPECT_FALSE(read_psf_file(FONTPICK_CONSOLEFONTS "/no-such-font.psf.gz", error));
  EXPECT_NE(error.find("no-such-font"), std::string::npos);
}

}  // namespace
}  // namespace fp
