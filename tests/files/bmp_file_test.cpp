// BMPs into an Image: pixels, clipping, the palette side effect, and every refusal.
#include <gtest/gtest.h>

#include <climits>

#include "files/bmp_reader.h"
#include "files/load_block.h"
#include "tests/files/loader_fixture.h"

namespace fp::testing {
namespace {

Picture pattern(int w, int h, int bits) {
  Picture p(h, std::vector<std::uint8_t>(w));
  const int mask = (1 << bits) - 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[y][x] = static_cast<std::uint8_t>((x * 3 + y * 5 + 1) & mask);
  return p;
}

// The Image that a picture should leave: its top-left 512 x 9 pixels over a zero buffer.
Bytes expected_image(const Picture& picture) {
  ImagePtr image = make_image();
  for (std::size_t y = 0; y < picture.size() && y < 9; ++y)
    for (std::size_t x = 0; x < picture[y].size() && x < 512; ++x)
      image->bytes()[kImageHeaderSize + y * 512 + x] = picture[y][x];
  return bytes_of(*image);
}

struct GoodCase {
  const char* name;
  BmpFields fields;
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
};

class GoodBmp : public LoaderTest, public ::testing::WithParamInterface<GoodCase> {};

// The picture lands top-left, cut to 512 x 9; palette entries 0 .. 2^bits - 1 take the
// file's colours and the others keep theirs.
TEST_P(GoodBmp, StoresThePictureAndItsColours) {
  const BmpFields& fields = GetParam().fields;
  ImagePtr image = make_image();
  Palette expected_palette = screen_pixels().palette;
  for (std::size_t i = 0; i < (std::size_t{1} << fields.bits); ++i)
    expected_palette[i] = test_colour(i);

  EXPECT_EQ(load_block(write("pic.bmp", build_bmp(fields)), *image), 0);
  EXPECT_EQ(bytes_of(*image), expected_image(fields.picture));
  EXPECT_EQ(screen_pixels().palette, expected_palette);

  // The byte core gives the same with a palette buffer of its own, leaving the screen's alone.
  reset_runtime("headless");
  open_screen(640, 480, 8, 1, true, 0);
  const Palette screen_before = screen_pixels().palette;
  Palette own = screen_before;
  ImagePtr again = make_image();
  EXPECT_EQ(read_bmp(build_bmp(fields), *again, &own), 0);
  EXPECT_EQ(bytes_of(*again), bytes_of(*image));
  EXPECT_EQ(own, expected_palette);
  EXPECT_EQ(screen_pixels().palette, screen_before);
}

ImagePtr preview_image() {
  return make_image();
}

// Pixel bytes no test file writes, to see which ones a load touched.
ImagePtr marked_image() {
  ImagePtr image = make_image();
  for (std::size_t i = kImageHeaderSize; i < image->size(); ++i)
    image->bytes()[i] = static_cast<std::uint8_t>(0xC0 | (i & 0x0F));
  return image;
}

// Fetching only the bytes a load needs gives what reading the file whole gives.
TEST_P(GoodBmp, SameWhenReadByOffset) {
  expect_same_by_offset(build_bmp(GetParam().fields), preview_image);
}

Picture preview_rows() {
  Picture p(9, std::vector<std::uint8_t>(512, 4));
  p[0].assign(512, 1);
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoodBmp,
    ::testing::Values(
        GoodCase{"preview_512x9", BmpFields().with_picture(preview_rows())},
        GoodCase{"tiny_2x2", BmpFields().with_picture(pattern(2, 2, 8))},
        GoodCase{"larger_600x20_cut", BmpFields().with_picture(pattern(600, 20, 8))},
        GoodCase{"top_down", BmpFields().with_top_down(true).with_picture(pattern(37, 12, 8))},
        GoodCase{"four_bit_odd_width", BmpFields().with_bits(4).with_picture(pattern(13, 9, 4))},
        GoodCase{"one_bit", BmpFields().with_bits(1).with_picture(pattern(21, 5, 1))},
        GoodCase{"core_header_12",
                 BmpFields().with_info_size(12).with_bits(4).with_picture(pattern(9, 9, 4))},
        GoodCase{"info_16", BmpFields().with_info_size(16).with_picture(pattern(5, 3, 8))},
        GoodCase{"info_20", BmpFields().with_info_size(20).with_picture(pattern(5, 3, 8))},
        GoodCase{"info_24", BmpFields().with_info_size(24).with_picture(pattern(5, 3, 8))},
        GoodCase{"info_107", BmpFields().with_info_size(107).with_picture(pattern(5, 3, 8))},
        GoodCase{"info_108", BmpFields().with_info_size(108).with_picture(pattern(5, 3, 8))},
        GoodCase{"info_124",
                 BmpFields().with_info_size(124).with_bits(1).with_picture(pattern(5, 3, 1))},
        GoodCase{"bitfields_8_bit", BmpFields().with_compression(3).with_picture(pattern(6, 4, 8))},
        GoodCase{"pixel_offset_0",
                 BmpFields().with_pixel_offset(0u).with_picture(pattern(7, 7, 8))},
        GoodCase{"pixel_offset_0_core",
                 BmpFields().with_info_size(12).with_bits(1).with_pixel_offset(0u).with_picture(
                     pattern(7, 7, 1))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, BottomUpAndTopDownGiveTheSameImage) {
  const Picture picture = pattern(40, 9, 8);
  ImagePtr up = make_image();
  ImagePtr down = make_image();
  EXPECT_EQ(load_block(write("up.bmp", build_bmp(BmpFields().with_picture(picture))), *up), 0);
  EXPECT_EQ(load_block(
                write("down.bmp", build_bmp(BmpFields().with_top_down(true).with_picture(picture))),
                *down),
            0);
  EXPECT_EQ(bytes_of(*up), bytes_of(*down));
  EXPECT_EQ(pixel(*up, 39, 8), picture[8][39]);
}

TEST_F(LoaderTest, OneBitMostSignificantBitIsLeftmost) {
  const BmpFields fields =
      BmpFields().with_bits(1).with_raw_pixels(Bytes{0x80, 0, 0, 0}).with_width(8).with_height(1);
  ImagePtr image = make_image();
  EXPECT_EQ(load_block(write("bit.bmp", build_bmp(fields)), *image), 0);
  EXPECT_EQ(pixel(*image, 0, 0), 1);
  for (std::uint32_t x = 1; x < 8; ++x) EXPECT_EQ(pixel(*image, x, 0), 0) << x;
}

// 256 entries are read whatever the file holds: after its two real entries come the pixel
// bytes, and entries past the end of the file are white.
TEST_F(LoaderTest, ShortPaletteReadsOnAndTurnsWhitePastTheEnd) {
  const BmpFields fields = BmpFields()
                               .with_palette(std::vector<Rgb>{{10, 20, 30}, {40, 50, 60}})
                               .with_raw_pixels(Bytes{0x01, 0x02, 0x03, 0x04})
                               .with_width(4)
                               .with_height(1);
  ImagePtr image = make_image();
  EXPECT_EQ(load_block(write("short.bmp", build_bmp(fields)), *image), 0);
  const Palette& p = screen_pixels().palette;
  EXPECT_EQ(p[0], (Rgb{10, 20, 30}));
  EXPECT_EQ(p[1], (Rgb{40, 50, 60}));
  EXPECT_EQ(p[2], (Rgb{0x03, 0x02, 0x01}));  // blue, green, red from the pixel bytes
  for (int i = 3; i < 256; ++i) EXPECT_EQ(p[i], (Rgb{255, 255, 255})) << i;
  EXPECT_EQ(pixel(*image, 3, 0), 4);
}

TEST_F(LoaderTest, BmpNeedsAnOpenScreen) {
  reset_runtime("headless");
  ImagePtr image = make_image();
  const Bytes before = bytes_of(*image);
  EXPECT_EQ(
      load_block(write("pic.bmp", build_bmp(BmpFields().with_picture(pattern(4, 4, 8)))), *image),
      1);
  EXPECT_EQ(bytes_of(*image), before);
}

// What a refused or hostile file may change: result, whether the palette may change, and the
// top-left rectangle of pixels it may write (0 x 0: the Image must stay as it was).
struct HostileCase {
  const char* name;
  Bytes file;
  std::int32_t result;
  bool palette_changes = false;
  std::uint32_t touch_w = 0;
  std::uint32_t touch_h = 0;
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileBmp : public LoaderTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileBmp, GivesItsResultAndChangesOnlyWhatIsAllowed) {
  const HostileCase& c = GetParam();
  ImagePtr image = marked_image();
  const Bytes before = bytes_of(*image);
  const Palette palette_before = screen_pixels().palette;

  EXPECT_EQ(load_block(write("hostile", c.file), *image), c.result);

  if (!c.palette_changes) {
    EXPECT_EQ(screen_pixels().palette, palette_before);
  }
  const Bytes after = bytes_of(*image);
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool pixel_byte = i >= kImageHeaderSize;
    const std::size_t x = (i - kImageHeaderSize) % 512, y = (i - kImageHeaderSize) / 512;
    if (!pixel_byte || x >= c.touch_w || y >= c.touch_h) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
}

TEST_P(HostileBmp, SameWhenReadByOffset) {
  expect_same_by_offset(GetParam().file, marked_image);
}

Bytes bmp(BmpFields fields) {
  return build_bmp(fields);
}

Bytes patched(Bytes b, std::size_t at, std::uint32_t value, int width = 4) {
  if (width == 2)
    put_u16(b, at, value);
  else
    put_u32(b, at, value);
  return b;
}

Bytes cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

const Bytes kSmall =
    bmp(BmpFields().with_picture(pattern(8, 4, 8)));  // 1078-byte header + 4 rows of 8
constexpr std::size_t kSmallPixels = 14 + 40 + 1024;

// A run-length file of the given size whose data is raw.
Bytes rle(std::uint32_t compression, std::int32_t width, std::int32_t height, Bytes data) {
  return bmp(BmpFields()
                 .with_bits(compression == 1 ? 8u : 4u)
                 .with_compression(compression)
                 .with_raw_pixels(std::move(data))
                 .with_width(width)
                 .with_height(height));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HostileBmp,
    ::testing::Values(
        HostileCase{"signature_BA", patched(kSmall, 0, 'B' | 'A' << 8, 2), 3},
        HostileCase{"info_size_0", patched(kSmall, 14, 0), 3},
        HostileCase{"info_size_11", patched(kSmall, 14, 11), 3},
        HostileCase{"info_size_13", patched(kSmall, 14, 13), 3},
        HostileCase{"info_size_15", patched(kSmall, 14, 15), 3},
        HostileCase{"info_108_file_ends_in_masks", cut(patched(kSmall, 14, 108), 60), 3},
        HostileCase{"info_124_file_ends_in_masks", cut(patched(kSmall, 14, 124), 69), 3},
        HostileCase{"info_40_file_ends_in_compression", cut(kSmall, 32), 3},
        HostileCase{"core_header_cut",
                    cut(bmp(BmpFields().with_info_size(12).with_picture(pattern(2, 2, 8))), 25), 3},
        HostileCase{"file_of_one_byte", Bytes{'B'}, 3},
        HostileCase{"planes_2", patched(kSmall, 26, 2, 2), 3},
        HostileCase{"width_0", patched(kSmall, 18, 0), 3},
        HostileCase{"width_minus_1", patched(kSmall, 18, 0xFFFFFFFF), 3},
        HostileCase{"height_0", patched(kSmall, 22, 0), 3},
        HostileCase{"compression_4", patched(kSmall, 30, 4), 3},
        HostileCase{"compression_5", patched(kSmall, 30, 5), 3},
        HostileCase{"compression_ffffffff", patched(kSmall, 30, 0xFFFFFFFF), 3},
        HostileCase{"top_down_rle8", patched(rle(1, 4, 1, {0, 1}), 22, 0xFFFFFFFF), 3},
        HostileCase{"top_down_rle4", patched(rle(2, 4, 1, {0, 1}), 22, 0xFFFFFFFF), 3},
        HostileCase{"rle8_with_4_bits", patched(rle(1, 4, 1, {0, 1}), 28, 4, 2), 3},
        HostileCase{"rle4_with_8_bits", patched(rle(2, 4, 1, {0, 1}), 28, 8, 2), 3},
        HostileCase{"bits_0", patched(kSmall, 28, 0, 2), 3},
        HostileCase{"bits_2", patched(kSmall, 28, 2, 2), 3},
        HostileCase{"bits_3", patched(kSmall, 28, 3, 2), 3},
        HostileCase{"bits_5", patched(kSmall, 28, 5, 2), 3},
        HostileCase{"bits_7", patched(kSmall, 28, 7, 2), 3},
        HostileCase{"bits_9", patched(kSmall, 28, 9, 2), 3},
        HostileCase{"bits_33", patched(kSmall, 28, 33, 2), 3},
        HostileCase{"bits_64", patched(kSmall, 28, 64, 2), 3},
        HostileCase{"bits_16", patched(kSmall, 28, 16, 2), 1},
        HostileCase{
            "bits_24",
            bmp(BmpFields().with_bits(24).with_raw_pixels(Bytes(12)).with_width(2).with_height(2)),
            1},
        HostileCase{"bits_32", patched(kSmall, 28, 32, 2), 1}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Data, HostileBmp,
    ::testing::Values(
        // The file ends inside the pixel data: the rows wholly present stay (bottom-up, so the
        // bottom ones), the palette is replaced, result 3.
        HostileCase{"ends_mid_row", cut(kSmall, kSmallPixels + 8 + 3), 3, true, 8, 4},
        HostileCase{"ends_after_header", cut(kSmall, kSmallPixels), 3, true},
        HostileCase{"palette_cut_short", cut(kSmall, 14 + 40 + 10), 3, true},
        HostileCase{"pixel_offset_past_end", patched(kSmall, 10, 0xFFFFFFF0), 3, true},
        HostileCase{"pixel_offset_inside_header", patched(kSmall, 10, 2), 0, true, 8, 4},
        HostileCase{"info_size_ffffffff", patched(kSmall, 14, 0xFFFFFFFF), 0, true, 8, 4},
        HostileCase{"info_size_past_end", patched(kSmall, 14, 5000), 0, true, 8, 4},
        HostileCase{"height_7fffffff_bottom_up", patched(kSmall, 22, 0x7FFFFFFF), 3, true},
        HostileCase{"height_int_min", patched(kSmall, 22, 0x80000000), 3, true, 8, 9},
        HostileCase{"width_7fffffff", patched(kSmall, 18, 0x7FFFFFFF), 3, true},
        HostileCase{
            "width_7fffffff_one_bit",
            patched(bmp(BmpFields().with_bits(1).with_picture(pattern(8, 2, 1))), 18, 0x7FFFFFFF),
            3, true},
        HostileCase{"rle8_run_past_row_end", rle(1, 4, 2, {200, 7, 0, 0, 2, 9, 0, 1}), 0, true, 4,
                    2},
        HostileCase{"rle8_literal_past_row_end", rle(1, 3, 1, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}), 0,
                    true, 3, 1},
        HostileCase{"rle8_delta_past_image", rle(1, 4, 2, {0, 2, 255, 255, 3, 7, 0, 1}), 0, true},
        HostileCase{"rle8_delta_right_past_row", rle(1, 4, 1, {0, 2, 250, 0, 3, 7, 0, 1}), 0, true},
        HostileCase{"rle8_huge_height", rle(1, 4, 0x7FFFFFFF, {4, 7, 0, 0, 4, 7}), 3, true},
        HostileCase{"rle8_huge_width", rle(1, 0x7FFFFFFF, 1, {255, 7, 255, 7, 255, 7, 0, 1}), 0,
                    true, 512, 1},
        HostileCase{"rle8_literal_cut", rle(1, 8, 1, {0, 8, 1, 2}), 3, true},
        HostileCase{"rle8_delta_cut", rle(1, 8, 1, {0, 2, 1}), 3, true},
        HostileCase{"rle4_run_past_row_end", rle(2, 3, 1, {9, 0x12, 0, 1}), 0, true, 3, 1},
        HostileCase{"rle4_literal_past_row_end", rle(2, 3, 1, {0, 7, 0x12, 0x34, 0x56, 0x70, 0, 1}),
                    0, true, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Run-length pictures are decoded, bottom row first, with runs, literals, line ends and moves.
struct RleCase {
  const char* name;
  Bytes file;
  Picture picture;  // top row first; the expected Image's top-left corner
  friend void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }
};

class RleBmp : public LoaderTest, public ::testing::WithParamInterface<RleCase> {};

TEST_P(RleBmp, DecodesToThePicture) {
  const RleCase& c = GetParam();
  ImagePtr image = make_image();
  EXPECT_EQ(load_block(write("rle.bmp", c.file), *image), 0);
  EXPECT_EQ(bytes_of(*image), expected_image(c.picture));
}

TEST_P(RleBmp, SameWhenReadByOffset) {
  expect_same_by_offset(GetParam().file, preview_image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RleBmp,
    ::testing::Values(
        RleCase{"rle8_runs_and_literals",
                rle(1, 4, 2, {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}),
                {{1, 2, 3, 0}, {5, 5, 5, 0}}},
        RleCase{"rle8_delta",
                rle(1, 4, 3, {1, 9, 0, 2, 2, 1, 2, 6, 0, 1}),
                {{0, 0, 0, 0}, {0, 0, 0, 6}, {9, 0, 0, 0}}},
        RleCase{"rle8_ends_at_last_row_without_marker", rle(1, 2, 1, {2, 8, 0, 0}), {{8, 8}}},
        RleCase{"rle8_run_cut_at_row_end",
                rle(1, 4, 2, {200, 7, 0, 0, 2, 9, 0, 1}),
                {{9, 9, 0, 0}, {7, 7, 7, 7}}},
        RleCase{"rle4_runs_and_literals",
                rle(2, 5, 2, {5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1}),
                {{10, 11, 12, 0, 0}, {1, 2, 1, 2, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A complete 512-wide RLE8 picture stored as literal rows (255 + 254 + 3 pixels, then a line
// end: 522 bytes a row), row y all index (y + 1) & 0xFF, ended by its end-of-picture mark.
Bytes literal_rle_rows(std::int32_t height) {
  Bytes data;
  for (std::int32_t file_row = 0; file_row < height; ++file_row) {
    const auto value = static_cast<std::uint8_t>((height - file_row) & 0xFF);
    for (const std::uint8_t count : {255, 254, 3}) {  // a literal holds at least 3
      data.push_back(0);
      data.push_back(count);
      data.insert(data.end(), count, value);
      if (count % 2) data.push_back(0);
    }
    data.push_back(0);
    data.push_back(0);
  }
  data.push_back(0);
  data.push_back(1);
  return rle(1, 512, height, std::move(data));
}

// Run-length data is decoded from its start at every load: up to kMaxRunLengthBytes it is
// shown whole, past that refused whole (no row, palette as it was), never half shown.
TEST_F(LoaderTest, LongRunLengthPicturesAreShownWholeOrRefusedWhole) {
  struct Case {
    std::int32_t height;
    std::int32_t result;
  };
  // 502 rows end just inside the limit (262,046 bytes of data), 503 just past it.
  for (const Case c : {Case{9, 0}, Case{502, 0}, Case{503, 3}, Case{520, 3}}) {
    SCOPED_TRACE(c.height);
    const Bytes file = literal_rle_rows(c.height);
    reset_runtime("headless");  // the default palette, which the file's colours would change
    open_screen(640, 480, 8, 1, true, 0);
    const Palette before = screen_pixels().palette;
    ImagePtr image = make_image();
    EXPECT_EQ(load_block(write("long.bmp", file), *image), c.result);
    Picture shown(9, std::vector<std::uint8_t>(512, 0));
    if (c.result == 0) {
      for (std::size_t y = 0; y < 9; ++y) shown[y].assign(512, static_cast<std::uint8_t>(y + 1));
      EXPECT_EQ(screen_pixels().palette[5], test_colour(5));
    } else {
      EXPECT_EQ(screen_pixels().palette, before);
    }
    EXPECT_EQ(bytes_of(*image), expected_image(shown));
  }
}

TEST_F(LoaderTest, TruncatedPixelDataKeepsTheRowsRead) {
  const Picture picture = pattern(8, 4, 8);
  ImagePtr image = make_image();
  // Bottom-up: the file holds picture rows 3 and 2 whole, then half of row 1.
  EXPECT_EQ(load_block(write("cut.bmp", cut(build_bmp(BmpFields().with_picture(picture)),
                                            kSmallPixels + 2 * 8 + 4)),
                       *image),
            3);
  Picture kept = picture;
  kept[0].assign(8, 0);
  kept[1].assign(8, 0);
  EXPECT_EQ(bytes_of(*image), expected_image(kept));
  EXPECT_EQ(screen_pixels().palette[5], test_colour(5));
}

// A block file read earlier may leave any header in a buffer; a picture goes only into a
// one-byte-per-pixel Image.
TEST_F(LoaderTest, BmpIntoAnImageOfAnotherDepthCannotBeCarriedOut) {
  for (const std::uint32_t bpp : {0u, 2u, 4u, 0xFFFFFFFFu}) {
    ImagePtr image = make_image();
    image->set_field(4, bpp);
    const Bytes before = bytes_of(*image);
    const Palette palette_before = screen_pixels().palette;
    EXPECT_EQ(read_bmp(kSmall, *image, nullptr), 1) << bpp;
    EXPECT_EQ(bytes_of(*image), before);
    EXPECT_EQ(screen_pixels().palette, palette_before);
  }
}

// Whatever width, height and pitch the buffer's header claims, only its real bytes are written.
TEST_F(LoaderTest, BmpStaysInsideABufferWhoseHeaderClaimsMore) {
  ImagePtr image = make_image();
  image->set_field(8, 0xFFFFFFFF);
  image->set_field(12, 0xFFFFFFFF);
  image->set_field(16, 4100);
  const Picture picture = pattern(600, 3, 8);
  EXPECT_EQ(
      read_bmp(build_bmp(BmpFields().with_top_down(true).with_picture(picture)), *image, nullptr),
      0);
  // Row 0 takes 600 pixels, row 1 (at 32 + 4100) only the 508 bytes left, row 2 nothing.
  EXPECT_EQ(image->bytes()[kImageHeaderSize + 599], picture[0][599]);
  EXPECT_EQ(image->bytes()[kImageHeaderSize + 600], 0);
  EXPECT_EQ(image->bytes()[kImageHeaderSize + 4100], picture[1][0]);
  EXPECT_EQ(image->bytes().back(), picture[1][507]);
}

}  // namespace
}  // namespace fp::testing
