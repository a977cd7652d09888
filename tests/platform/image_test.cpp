/*
 * Checks how images are created, how their headers are read and how put_image copies them to the
 * screen. Tests build an image with create_image, or with raw_image and a header writer when the
 * header has to disagree with the buffer, draw it, and compare screen pixels with the image's own
 * bytes. Backgrounds are filled with a colour the image does not contain, so a missing pixel and
 * one drawn too far both show. Two layouts occur: a 32-byte header with padded rows, and a legacy
 * 4-byte header with rows packed end to end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "platform/draw/image.h"
#include "platform/draw/view.h"
#include "tests/platform/drawing_fixture.h"

namespace fp::testing {
namespace {

using ImageTest = DrawingTest;

constexpr std::uint8_t kUntouched = 0xFF;  // no payload byte below has this value

// A buffer of size bytes, byte i holding 16 + i % 200, with the header set by the caller.
ImagePtr raw_image(std::size_t size, const std::function<void(Image&)>& header) {
  auto image = std::make_unique<Image>(size);
  // The values run from 16 to 215, so a payload byte can be mistaken neither for kUntouched nor
  // for the 0 of an empty screen.
  for (std::size_t i = 0; i < size; ++i)
    image->bytes()[i] = static_cast<std::uint8_t>(16 + i % 200);
  // The header goes in last because it overwrites the first payload bytes.
  header(*image);
  return image;
}

void image_header(Image& image, std::uint32_t bpp, std::uint32_t w, std::uint32_t h,
                  std::uint32_t pitch) {
  // The five fields take bytes 0 to 19, but pixels start at 32. A 20-byte buffer can thus hold a
  // complete header and no pixel at all.
  image.set_field(0, kImageType);
  image.set_field(4, bpp);
  image.set_field(8, w);
  image.set_field(12, h);
  image.set_field(16, pitch);
}

// The first 16 bits hold the bytes per pixel in the low three bits and the width above them, so
// 8191 is the widest; 5 << 3 | 1 means 5 wide at 1 byte. Both words are stored low byte first. The
// buffer must have at least 4 bytes, as nothing here checks it.
void legacy_header(Image& image, std::uint16_t bpp_and_width, std::uint16_t height) {
  auto bytes = image.bytes();
  bytes[0] = static_cast<std::uint8_t>(bpp_and_width);
  bytes[1] = static_cast<std::uint8_t>(bpp_and_width >> 8);
  bytes[2] = static_cast<std::uint8_t>(height);
  bytes[3] = static_cast<std::uint8_t>(height >> 8);
}

TEST_F(ImageTest, CreateImageLaysOutHeaderAndFill) {
  ImagePtr preview = create_image(512, 9, std::nullopt, 0);
  ASSERT_TRUE(preview);
  // A pitch of 512 is already a multiple of 16, so the size is 32 + 512 * 9 = 4640.
  EXPECT_EQ(preview->size(), 4640u);
  EXPECT_EQ(preview->type(), 7u);
  EXPECT_EQ(preview->bytes_per_pixel(), 1u);
  EXPECT_EQ(preview->width(), 512u);
  EXPECT_EQ(preview->height(), 9u);
  EXPECT_EQ(preview->pitch(), 512u);
  // Starts right behind the header fields, so the unused header bytes 20 to 31 must be zero as
  // well.
  for (std::size_t i = 20; i < 4640; ++i) ASSERT_EQ(preview->bytes()[i], 0) << "byte " << i;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(preview->bytes().data()) % 16, 0u);

  // A width of 5 is padded to a pitch of 16, and the fill colour is cut to its low byte: 0x10C
  // becomes 0x0C, which is 12.
  ImagePtr small = create_image(5, 3, 0x10C, 0);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pitch(), 16u);
  EXPECT_EQ(small->size(), 32u + 16u * 3u);
  for (std::size_t i = 32; i < small->size(); ++i) {
    ASSERT_EQ(small->bytes()[i], 12) << "every byte of every row, the row ends too";
  }
  // The caller's pointer is cleared too, so it cannot be left dangling.
  destroy_image(small);
  EXPECT_EQ(small, nullptr);
}

TEST_F(ImageTest, CreateImageRefusesWhatCannotBe) {
  struct Case {
    std::int32_t w, h, depth;
  };
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  // Besides zero and negative sizes and an unsupported depth, big x big would need about 4.6e18
  // bytes, far beyond a 32-bit size calculation.
  const Case cases[] = {{0, 5, 0}, {5, 0, 0}, {-1, 5, 0}, {5, -7, 0}, {big, big, 0}, {4, 4, 17}};
  for (const Case& c : cases) {
    EXPECT_EQ(create_image(c.w, c.h, std::nullopt, c.depth), nullptr)
        << c.w << " x " << c.h << " depth " << c.depth;
  }
  reset_runtime("headless");  // no screen
  EXPECT_EQ(create_image(4, 4, std::nullopt, 0), nullptr);
}

TEST_F(ImageTest, HeaderFieldsOutsideTheBufferReadAsZero) {
  // Six bytes hold one whole field at offset 0, while a field at offset 4 would need bytes 4 to 7.
  Image image(6);
  image.set_field(0, 0x04030201);
  image.set_field(4, 0xFFFFFFFF);  // would end past the buffer: ignored
  EXPECT_EQ(image.field(0), 0x04030201u);
  // Reads bytes 2 to 5, low byte first: 03, 04 and two zeros. The zeros also show that the write
  // at offset 4 was ignored whole, not cut to the two bytes that fit.
  EXPECT_EQ(image.field(2), 0x00000403u);
  EXPECT_EQ(image.field(4), 0u);
  // Adding 4 to this offset wraps round to 3, so a bounds check written as offset + 4 <= size
  // would let it through.
  EXPECT_EQ(image.field(std::numeric_limits<std::size_t>::max()), 0u);
}

TEST_F(ImageTest, PutImageCopiesEveryPixelOfTheClampedRectangle) {
  ImagePtr image = create_image(4, 3, std::nullopt, 0);
  ASSERT_TRUE(image);
  for (std::uint32_t y = 0; y < 3; ++y) {
    // Each pixel is its own index, so a digit in the expected text tells which source pixel landed
    // there. Rows are 16 bytes apart although only 4 are pixels.
    for (std::uint32_t x = 0; x < 4; ++x) image->bytes()[32 + y * 16 + x] = y * 4 + x;  // 0..b
  }
  struct Case {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    bool relative;
    std::vector<std::string> expected;  // columns 9-14, rows 9-13 with the image at (10, 10)
  };
  // Corners are sorted, then clamped to the image: x 10 to 1 becomes 1 to 3 and y -5 to 1 becomes
  // 0 to 1. The first pixel kept lands on (10, 10), not at its old offset. In the relative case
  // the second corner is (1 + 1, 1 + 1), giving pixels 5, 6, 9 and a.
  const Case cases[] = {
      {"whole image, colour 0 included",
       0,
       0,
       3,
       2,
       false,
       {"ffffff", "f0123f", "f4567f", "f89abf", "ffffff"}},
      {"corners reversed and clamped",
       10,
       -5,
       1,
       1,
       false,
       {"ffffff", "f123ff", "f567ff", "ffffff", "ffffff"}},
      {"relative second corner",
       1,
       1,
       1,
       1,
       true,
       {"ffffff", "f56fff", "f9afff", "ffffff", "ffffff"}},
  };
  for (const Case& c : cases) {
    fill_screen(15);
    put_image(10, 10, *image, c.x1, c.y1, c.x2, c.y2, c.relative, BlitMode::copy);
    EXPECT_EQ(region(9, 9, 14, 13), c.expected) << c.name;
  }
}

TEST_F(ImageTest, PutImageIsClippedToTheViewAndKeepsTheSourceOffset) {
  ImagePtr image = create_image(4, 3, std::nullopt, 0);
  ASSERT_TRUE(image);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) image->bytes()[32 + y * 16 + x] = y * 4 + x;
  }
  fill_screen(15);
  set_view(11, 11, 30, 30, std::nullopt, std::nullopt);
  // Coordinates count from the view's corner, so 11 - 2 = 9. Two columns and two rows are cut off,
  // and the first pixel drawn is (2, 2) of the image, value 2 * 4 + 2 = a.
  put_image(-2, -2, *image, 0, 0, 3, 2, false, BlitMode::copy);  // its corner at (9, 9)
  EXPECT_EQ(region(9, 9, 14, 13),
            (std::vector<std::string>{"ffffff", "ffffff", "ffabff", "ffffff", "ffffff"}));
  // Left of the screen: columns x < 0 are dropped, not wrapped onto the previous row.
  reset_view();
  fill_screen(15);
  put_image(-2, 1, *image, 0, 0, 3, 2, false, BlitMode::copy);
  EXPECT_EQ(region(0, 0, 3, 3), (std::vector<std::string>{"ffff", "23ff", "67ff", "abff"}));
  // Unclipped, column -2 of row 1 would be index 640 - 2 = 638, in row 0 at the right edge; that
  // corner is checked here.
  EXPECT_EQ(region(636, 0, 639, 2), (std::vector<std::string>{"ffff", "ffff", "ffff"}));
}

// Headers that claim more than the buffer holds: only what is really there is drawn.
TEST_F(ImageTest, LyingHeadersDrawAtMostWhatTheBufferHolds) {
  struct Row {
    std::int32_t y;        // screen row (the image is put at (0, 0))
    std::size_t offset;    // buffer offset of its first pixel
    std::int32_t columns;  // how many pixels of it are drawn
  };
  struct Case {
    const char* name;
    std::size_t size;
    std::function<void(Image&)> header;
    std::vector<Row> rows;  // every other row of the screen stays untouched
  };
  const std::uint32_t huge = 0xFFFFFFFF;
  // Each expected count is the smaller of the claimed width and the bytes left from the row's
  // start. With the huge width, row 0 starts at 32 of 52 bytes and gets 20 pixels, and row 1 at 48
  // gets 4. With the huge pitch, row 1 would start at 32 + 2^32 - 1, which wraps to 31 in 32 bits
  // and would wrongly look inside the buffer.
  const Case cases[] = {
      {"legacy 8191 x 65535 in 104 bytes",
       104,
       [](Image& i) { legacy_header(i, 8191 << 3, 65535); },
       {{0, 4, 100}}},
      {"legacy with an explicit 1 byte per pixel",
       4 + 2 * 5,
       [](Image& i) { legacy_header(i, 5 << 3 | 1, 3); },
       {{0, 4, 5}, {1, 9, 5}}},
      {"legacy 2 bytes per pixel", 400, [](Image& i) { legacy_header(i, 5 << 3 | 2, 3); }, {}},
      {"bytes per pixel 0", 400, [](Image& i) { image_header(i, 0, 5, 3, 16); }, {}},
      {"bytes per pixel 2", 400, [](Image& i) { image_header(i, 2, 5, 3, 16); }, {}},
      {"bytes per pixel 2^32 - 1", 400, [=](Image& i) { image_header(i, huge, 5, 3, 16); }, {}},
      {"huge width",
       32 + 20,
       [=](Image& i) { image_header(i, 1, huge, 2, 16); },
       {{0, 32, 20}, {1, 48, 4}}},
      {"huge pitch", 32 + 40, [=](Image& i) { image_header(i, 1, 8, 3, huge); }, {{0, 32, 8}}},
      {"rows past the end",
       32 + 16 + 3,
       [](Image& i) { image_header(i, 1, 8, 1000, 16); },
       {{0, 32, 8}, {1, 48, 3}}},
      {"header cut short", 20, [](Image& i) { image_header(i, 1, 8, 8, 16); }, {}},
      {"no header at all", 3, [](Image&) {}, {}},
  };
  for (const Case& c : cases) {
    fill_screen(kUntouched);
    ImagePtr image = raw_image(c.size, c.header);
    // The whole screen is requested, so only the header and the buffer size can limit what is
    // drawn.
    put_image(0, 0, *image, 0, 0, 639, 479, false, BlitMode::copy);
    // Holds the number of pixels expected from the left edge of each screen row, 0 where none is
    // listed. The second pass starts from it, so together the two passes check every pixel of the
    // screen.
    std::vector<std::int32_t> drawn(480, 0);
    for (const Row& r : c.rows) {
      drawn[static_cast<std::size_t>(r.y)] = r.columns;
      for (std::int32_t x = 0; x < r.columns; ++x) {
        ASSERT_EQ(pixel(x, r.y), image->bytes()[r.offset + static_cast<std::size_t>(x)])
            << c.name << ": pixel " << x << "," << r.y;
      }
    }
    for (std::int32_t y = 0; y < 480; ++y) {
      for (std::int32_t x = drawn[static_cast<std::size_t>(y)]; x < 640; ++x) {
        ASSERT_EQ(pixel(x, y), kUntouched) << c.name << ": pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(ImageTest, PitchZeroRepeatsOneRowDownTheView) {
  // With pitch 0 every row starts at byte 32, so the buffer never runs out and cannot end the
  // copy.
  ImagePtr image = raw_image(32 + 10, [](Image& i) { image_header(i, 1, 10, 0xFFFFFFFF, 0); });
  set_view(0, 0, 639, 99, std::nullopt, std::nullopt);
  // The rectangle asks for 2^31 rows; only clipping to the view's 100 rows keeps the work bounded.
  put_image(0, 0, *image, 0, 0, 9, 0x7FFFFFFF, false, BlitMode::copy);
  for (std::int32_t y = 0; y < 100; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) {
      ASSERT_EQ(pixel(x, y), image->bytes()[32 + static_cast<std::size_t>(x)]) << x << "," << y;
    }
    // Column 10 is just past the image's width and row 100 just below the view; both must keep the
    // background 0.
    ASSERT_EQ(pixel(10, y), 0);
  }
  EXPECT_EQ(pixel(0, 100), 0);
}

}  // namespace
}  // namespace fp::testing
