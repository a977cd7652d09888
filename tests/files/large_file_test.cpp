// What one preview load reads from a long file: the same few KiB whatever the file's length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "files/file_source.h"
#include "files/load_block.h"
#include "tests/files/loader_fixture.h"

namespace fp::testing {
namespace {

Picture glyph_rows() {
  Picture p(9, std::vector<std::uint8_t>(512));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 512; ++x) p[y][x] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
  return p;
}

Bytes block_file_of(const Image& image) {
  Bytes b{0xFE};
  put_u32(b, 1, static_cast<std::uint32_t>(image.size()));
  b.insert(b.end(), image.bytes().begin(), image.bytes().end());
  return b;
}

struct LongCase {
  const char* name;
  Bytes head;               // the file's real bytes; the rest up to its length is a hole
  std::uint64_t length;     // bytes
  std::int32_t result;      // of load_block
  std::uint64_t most_read;  // bytes one load may read
  friend void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }
};

class LongFile : public LoaderTest, public ::testing::WithParamInterface<LongCase> {
 protected:
  // A sparse file: its head written, then extended to length without writing the rest.
  std::string write_long(const Bytes& head, std::uint64_t length) {
    const std::string path = write("long", head);
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
    return path;
  }
};

// The Image and palette are what the file's head alone gives; one load reads a bounded number
// of bytes, and so does every later one (the preview loads once a frame).
TEST_P(LongFile, LoadReadsABoundedPart) {
  const LongCase& c = GetParam();
  const std::string short_path = write("short", c.head);
  ImagePtr from_short = make_image();
  const std::int32_t short_result = load_block(short_path, *from_short);
  const Palette short_palette = screen_pixels().palette;

  const std::string path = write_long(c.head, c.length);
  for (int frame = 0; frame < 3; ++frame) {
    ImagePtr image = make_image();
    // Reading /proc/self/io counts too: what one look costs is taken off.
    const std::uint64_t start = bytes_read_so_far();
    const std::uint64_t before = bytes_read_so_far();
    EXPECT_EQ(load_block(path, *image), c.result) << "frame " << frame;
    const std::uint64_t read = bytes_read_so_far() - before - (before - start);
    EXPECT_LE(read, c.most_read) << "frame " << frame;
    if (c.result == 0 && short_result == 0) {
      EXPECT_EQ(bytes_of(*image), bytes_of(*from_short));
      EXPECT_EQ(screen_pixels().palette, short_palette);
    }
  }
}

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;
// The preview's bottom-up BMP up to its last landing row fits in a long file's first request.
static_assert(14 + 40 + 1024 + 512 * 9 <= kLongFileHead);

Bytes preview_bmp(bool top_down) {
  return build_bmp(BmpFields().with_top_down(top_down).with_picture(glyph_rows()));
}

Bytes preview_block() {
  ImagePtr image = make_image();
  const Picture rows = glyph_rows();
  for (std::size_t y = 0; y < 9; ++y)
    std::copy(rows[y].begin(), rows[y].end(), image->bytes().begin() + kImageHeaderSize + y * 512);
  return block_file_of(*image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongFile,
    ::testing::Values(
        // Headers, colour table and the 9 rows, all in the first request, whatever follows.
        LongCase{"bmp_64_mib", preview_bmp(false), 64 * kMiB, 0, kLongFileHead},
        LongCase{"bmp_1_gib", preview_bmp(false), kGiB, 0, kLongFileHead},
        LongCase{"top_down_bmp_1_gib", preview_bmp(true), kGiB, 0, kLongFileHead},
        // The block header and the Image, 7 + 4640 bytes, in the first request of a long file.
        LongCase{"block_1_gib", preview_block(), kGiB, 0, kLongFileHead},
        // Decoding stops after kMaxRunLengthBytes of data: cut there, result 3.
        LongCase{"endless_rle_64_mib", endless_rle_bmp(), 64 * kMiB, 3,
                 7 + 4640 + kMaxRunLengthBytes + 16 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fp::testing
