// Writes the fuzz seed corpora (small good and edge files) with the tests' file builders:
//   fuzz_make_seeds <fuzz/corpus>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/files/bmp_builder.h"

using namespace fp::testing;

namespace {

// Set once by main before the first seed() call, which builds its paths from it.
std::filesystem::path g_root;

// Writes one corpus file at g_root/target/name. The directory is made on demand, and a file
// already there is truncated, so running the tool again replaces the seeds.
void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto dir = g_root / target;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Since 37 is odd, the values (11, 48, 85, ...) repeat only after 256 bytes, so a copy that starts
// a few bytes off does not match.
Bytes ramp(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return b;
}

// Indexed row first. The mask keeps each value below 2^bits: at 4 bits, row 1 starts at 3 and
// wraps to 0 at x = 13.
Picture picture(int w, int h, int bits) {
  Picture p(h, std::vector<std::uint8_t>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[y][x] = static_cast<std::uint8_t>((x + 3 * y) & ((1 << bits) - 1));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];

  const std::string glyphs = "fuzz_block_glyphs";
  seed(glyphs, "long_4096", build_block(0xFE, 4096, ramp(4096)));
  seed(glyphs, "short_4096", build_block(0xFD, 4096, ramp(4096)));
  // The copy ends with the 2048 bytes the file holds; the rest of the table must keep its old
  // contents.
  seed(glyphs, "declares_4096_holds_2048", build_block(0xFE, 4096, ramp(2048)));
  seed(glyphs, "length_16_then_more", build_block(0xFE, 16, ramp(200)));
  // A zero length is result 3 with the table untouched, although payload bytes follow.
  seed(glyphs, "length_0", build_block(0xFE, 0, ramp(16)));
  seed(glyphs, "length_max", build_block(0xFE, 0xFFFFFFFF, ramp(64)));
  // Four bytes are fewer than the 7 a 0xFD header takes, so this is result 3 as well.
  seed(glyphs, "header_cut", Bytes{0xFD, 1, 2, 3});
  seed(glyphs, "first_byte_0", Bytes(32, 0));

  const std::string block = "fuzz_block_preview";
  // 4640 is 32 header bytes plus 512 * 9 = 4608 pixels; the other payload lengths here are made up
  // the same way.
  seed(block, "preview_long", build_block(0xFE, 4640, image_payload(1, 512, 9, 512, ramp(4608))));
  seed(block, "preview_short", build_block(0xFD, 4640, image_payload(1, 512, 9, 512, ramp(4608))));
  seed(block, "narrow_256x9", build_block(0xFE, 2336, image_payload(1, 256, 9, 256, ramp(2304))));
  seed(block, "one_too_long", build_block(0xFE, 4641, image_payload(1, 512, 9, 512, ramp(4609))));
  // 65535 is the most a 16-bit length can declare, while only 32 + 512 = 544 bytes follow.
  seed(block, "short_65535", build_block(0xFD, 65535, image_payload(1, 512, 9, 512, ramp(512))));
  // The payload replaces the Image's own header, so these depths are what put_image meets when the
  // target draws its strips.
  for (const std::uint32_t bpp : {0u, 2u, 3u, 4u, 0xFFFFFFFFu})
    seed(block, "bpp_" + std::to_string(bpp),
         build_block(0xFE, 4640, image_payload(bpp, 512, 9, 512, ramp(4608))));
  seed(block, "pitch_0_height_max",
       build_block(0xFE, 96, image_payload(1, 512, 0xFFFFFFFF, 0, ramp(64))));
  // 0x10000 * 0x10001 is 0x100010000, which in 32 bits wraps to 0x10000 and looks like a small
  // picture.
  seed(block, "pitch_height_wrap",
       build_block(0xFE, 132, image_payload(1, 0x10000, 0x10001, 0x10000, ramp(100))));
  seed(block, "width_max", build_block(0xFE, 132, image_payload(1, 0xFFFFFFFF, 9, 16, ramp(100))));
  {
    Bytes legacy{0, 0, 0, 0};
    // The width sits above three depth bits: 8191 << 3 | 1 is 65529, the widest that 16 bits can
    // hold.
    put_u16(legacy, 0, 8191u << 3 | 1);  // 8191 wide, 1 byte per pixel
    put_u16(legacy, 2, 65535);
    const Bytes px = ramp(400);
    legacy.insert(legacy.end(), px.begin(), px.end());
    seed(block, "legacy_8191x65535",
         build_block(0xFE, static_cast<std::uint32_t>(legacy.size()), legacy));
    Bytes legacy0 = legacy;
    put_u16(legacy0, 0, 512u << 3);  // 0: the screen's depth
    put_u16(legacy0, 2, 9);
    seed(block, "legacy_512x9_depth0",
         build_block(0xFE, static_cast<std::uint32_t>(legacy0.size()), legacy0));
  }

  const std::string bmp = "fuzz_bmp_preview";
  seed(bmp, "preview_8bit", build_bmp(BmpFields().with_picture(picture(512, 9, 8))));
  seed(bmp, "tiny_2x2", build_bmp(BmpFields().with_picture(picture(2, 2, 8))));
  seed(bmp, "wide_600x3", build_bmp(BmpFields().with_picture(picture(600, 3, 8))));
  // 33 pixels of 4 bits end in half a byte: 17 bytes, padded to 20 per row.
  seed(bmp, "four_bit", build_bmp(BmpFields().with_bits(4).with_picture(picture(33, 9, 4))));
  seed(bmp, "one_bit_top_down",
       build_bmp(BmpFields().with_bits(1).with_top_down(true).with_picture(picture(100, 9, 1))));
  // With a 12-byte info header the bit count is at offset 24, not 28.
  seed(bmp, "core_header",
       build_bmp(BmpFields().with_info_size(12).with_bits(4).with_picture(picture(16, 9, 4))));
  seed(bmp, "info_108", build_bmp(BmpFields().with_info_size(108).with_picture(picture(8, 4, 8))));
  seed(bmp, "info_124_1bit",
       build_bmp(BmpFields().with_info_size(124).with_bits(1).with_picture(picture(8, 4, 1))));
  seed(bmp, "info_16", build_bmp(BmpFields().with_info_size(16).with_picture(picture(8, 4, 8))));
  seed(bmp, "offset_0",
       build_bmp(BmpFields().with_pixel_offset(0u).with_bits(4).with_picture(picture(8, 4, 4))));
  // Only two colours are given, so pixels 2, 3 and 4 index past the file's palette.
  seed(bmp, "short_palette",
       build_bmp(BmpFields()
                     .with_palette(std::vector<fp::Rgb>{{1, 2, 3}, {4, 5, 6}})
                     .with_raw_pixels(Bytes{1, 2, 3, 4})
                     .with_width(4)
                     .with_height(1)));
  seed(bmp, "bits_24",
       build_bmp(BmpFields().with_bits(24).with_raw_pixels(ramp(24)).with_width(2).with_height(2)));
  {
    // Rows are 8 bytes, so dropping 12 takes away one and a half of them.
    Bytes cut = build_bmp(BmpFields().with_picture(picture(8, 4, 8)));
    cut.resize(cut.size() - 12);
    seed(bmp, "cut_mid_row", cut);
  }
  // A run of three 5s, end of line, three literal bytes with a pad byte, then a move by (1, 1) to
  // x = 4. The run of 200 starts there, with 4 pixels left in the row.
  seed(bmp, "rle8",
       build_bmp(
           BmpFields()
               .with_compression(1)
               .with_raw_pixels(Bytes{3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 200, 7, 0, 0, 0, 1})
               .with_width(8)
               .with_height(4)));
  // 5, 0x12 gives the pixels 1 2 1 2 1. The three literals A, B, C fill two bytes, so no pad
  // follows. After the move to x = 4, the run of nine has five pixels of room.
  seed(bmp, "rle4",
       build_bmp(
           BmpFields()
               .with_bits(4)
               .with_compression(2)
               .with_raw_pixels(Bytes{5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 2, 1, 0, 9, 0x34, 0, 1})
               .with_width(9)
               .with_height(3)));
  return 0;
}
