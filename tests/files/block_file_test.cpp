// Block files into plain memory and into an Image, through load_block and the byte core.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "files/block_reader.h"
#include "files/load_block.h"
#include "tests/files/loader_fixture.h"

namespace fp::testing {
namespace {

// Since 31 is odd, the values run through all 256 bytes before repeating (7, 38, 69, ...).
// Neighbouring bytes therefore differ, and a copy that starts a few bytes off does not match.
Bytes glyph_bytes(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return b;
}

struct BlockCase {
  const char* name;
  Bytes file;
  std::size_t destination_size;
  // Return value expected from both readers: 0 once a block is accepted, even if its payload is
  // short or gets cut, and 3 when the first byte, the header or a zero length rules the file out.
  std::int32_t result;
  std::size_t replaced;  // the destination's first bytes that take the payload's bytes
  // GoogleTest finds this friend by argument-dependent lookup, so a failure prints the case name
  // instead of thousands of raw bytes.
  friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
};

class BlockTable : public LoaderTest, public ::testing::WithParamInterface<BlockCase> {};

// Every case runs through the byte core and through load_block on a real file, which must
// agree; bytes past `replaced` keep their old value.
TEST_P(BlockTable, CopiesOnlyWhatTheFileHoldsAndTheDestinationTakes) {
  const BlockCase& c = GetParam();
  const Bytes before(c.destination_size, 0xAA);
  // The payload starts at byte 7 after 0xFD and at byte 5 otherwise. The empty check must come
  // first because one case has no byte 0. For refused files the value is unused, as their
  // `replaced` is 0.
  const std::size_t header = !c.file.empty() && c.file[0] == 0xFD ? 7 : 5;
  Bytes expected = before;
  for (std::size_t i = 0; i < c.replaced; ++i) expected[i] = c.file[header + i];

  // Each reader gets its own copy of the 0xAA filler, so bytes left by the first cannot hide a
  // failure of the second.
  Bytes core = before;
  EXPECT_EQ(read_block(c.file, core), c.result);
  EXPECT_EQ(core, expected);

  Bytes loaded = before;
  EXPECT_EQ(load_block(write("block", c.file), loaded), c.result);
  EXPECT_EQ(loaded, expected);
}

// In the cases that return 0, `replaced` is the smallest of the stated length, the payload bytes
// present and the destination size. For example, length 16 with 4096 bytes present gives 16, and
// length 100 with no payload gives 0 but still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockTable,
    ::testing::Values(
        BlockCase{"long_form_4096", build_block(0xFE, 4096, glyph_bytes(4096)), 4096, 0, 4096},
        BlockCase{"short_form_4096", build_block(0xFD, 4096, glyph_bytes(4096)), 4096, 0, 4096},
        BlockCase{"file_shorter_than_length", build_block(0xFE, 4096, glyph_bytes(2048)), 4096, 0,
                  2048},
        BlockCase{"length_16_of_4096", build_block(0xFE, 16, glyph_bytes(4096)), 4096, 0, 16},
        BlockCase{"header_only", build_block(0xFE, 100, {}), 4096, 0, 0},
        BlockCase{"length_0", build_block(0xFE, 0, glyph_bytes(4096)), 4096, 3, 0},
        BlockCase{"short_length_0", build_block(0xFD, 0, glyph_bytes(4096)), 4096, 3, 0},
        BlockCase{"first_byte_0", Bytes(4101, 0), 4096, 3, 0},
        BlockCase{"first_byte_C", Bytes{'C', 1, 0, 0, 0, 9}, 4096, 3, 0},
        BlockCase{"empty_file", Bytes{}, 4096, 3, 0},
        BlockCase{"long_header_cut", Bytes{0xFE, 0x10, 0x00, 0x00}, 4096, 3, 0},
        BlockCase{"short_header_cut", Bytes{0xFD, 1, 2, 3, 4, 0x10}, 4096, 3, 0},
        BlockCase{"longer_than_destination", build_block(0xFE, 4097, glyph_bytes(4097)), 4096, 0,
                  4096},
        BlockCase{"length_ffffffff", build_block(0xFE, 0xFFFFFFFF, glyph_bytes(5000)), 4096, 0,
                  4096},
        BlockCase{"short_65535_into_4640", build_block(0xFD, 65535, glyph_bytes(65535)), 4640, 0,
                  4640}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal, 1, must leave no trace: neither the destination bytes nor the screen palette may
// change.
TEST_F(LoaderTest, BmpIntoPlainMemoryCannotBeCarriedOut) {
  Bytes table(4096, 0x55);
  const BmpFields fields = BmpFields().with_picture(Picture(2, std::vector<std::uint8_t>(2, 1)));
  const Palette palette_before = screen_pixels().palette;
  EXPECT_EQ(load_block(write("pic.bmp", build_bmp(fields)), table), 1);
  EXPECT_EQ(table, Bytes(4096, 0x55));
  EXPECT_EQ(screen_pixels().palette, palette_before);
}

TEST_F(LoaderTest, GlyphTableTakesFont16) {
  Bytes glyphs = glyph_bytes(4096);
  ASSERT_EQ(load_block(write("font16", build_block(0xFE, 4096, glyphs)), glyph_table()), 0);
  // The comparison runs over the 4096 source bytes, so the table must hold at least that many.
  EXPECT_TRUE(std::equal(glyphs.begin(), glyphs.end(), glyph_table().begin()));
}

// A block file replaces the Image from its first byte, header included, and never writes past
// the buffer, whatever the header it brings says.
struct ImageBlockCase {
  const char* name;
  Bytes payload;
  // Length written into the block header, kept apart from payload.size() so that the two can
  // disagree.
  std::uint32_t length;
  friend void PrintTo(const ImageBlockCase& c, std::ostream* os) { *os << c.name; }
};

class ImageBlockTable : public LoaderTest, public ::testing::WithParamInterface<ImageBlockCase> {};

TEST_P(ImageBlockTable, PayloadReplacesTheBufferCutToItsSize) {
  const ImageBlockCase& c = GetParam();
  // Both header forms run with the same length, so a case must not exceed 65535, the most that two
  // bytes can hold.
  for (const std::uint8_t magic : {std::uint8_t{0xFE}, std::uint8_t{0xFD}}) {
    ImagePtr image = make_image();
    // Starting from the new image's own bytes means that everything past the copied part must keep
    // its initial value.
    Bytes expected = bytes_of(*image);
    const std::size_t n = std::min<std::size_t>({c.length, c.payload.size(), expected.size()});
    std::copy_n(c.payload.begin(), n, expected.begin());
    const Palette palette_before = screen_pixels().palette;
    EXPECT_EQ(load_block(write("img", build_block(magic, c.length, c.payload)), *image), 0);
    EXPECT_EQ(bytes_of(*image), expected);
    EXPECT_EQ(screen_pixels().palette, palette_before);
  }
}

Bytes pixels(std::size_t n) {
  return glyph_bytes(n);
}

// Each length is the 32-byte image header plus the pixels, such as 32 + 2304 = 2336. In the last
// case 0x10000 * 0x10001 is 0x100010000, which wraps to 0x10000 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBlockTable,
    ::testing::Values(
        ImageBlockCase{"preview_image", image_payload(1, 512, 9, 512, pixels(4608)), 4640},
        ImageBlockCase{"narrow_image_256x9", image_payload(1, 256, 9, 256, pixels(2304)), 2336},
        ImageBlockCase{"one_byte_too_long", image_payload(1, 512, 9, 512, pixels(4609)), 4641},
        ImageBlockCase{"short_65535", image_payload(1, 512, 9, 512, pixels(65503)), 65535},
        ImageBlockCase{"pitch_0_height_max", image_payload(1, 512, 0xFFFFFFFF, 0, pixels(64)), 96},
        ImageBlockCase{"bpp_ffffffff", image_payload(0xFFFFFFFF, 512, 9, 512, pixels(4608)), 4640},
        ImageBlockCase{"pitch_times_height_wraps",
                       image_payload(1, 0x10000, 0x10001, 0x10000, pixels(100)), 132}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fp::testing
