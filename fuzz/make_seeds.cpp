// Writes the fuzz seed corpora (small good and edge files) with the tests' file builders:
//   fuzz_make_seeds <fuzz/corpus>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/files/bmp_builder.h"

using namespace fp::testing;

namespace {

// Each call of seed writes one file to root/target/name, so the first argument decides which fuzz
// target gets the input. main sets this root before anything else, then writes the block files,
// the BMPs and, through font_seeds, the fonts. The helpers fill pixels and glyph rows from the
// index alone, without randomness.
std::filesystem::path g_root;

// The directory is made first because ofstream does not create one. Opening truncates, so a second
// run replaces the seed of the same name.
void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto dir = g_root / target;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Bytes run 11, 48, 85 and so on; as 37 is odd, 256 neighbours all differ, and a copy shifted by
// one byte shows.
Bytes ramp(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return b;
}

// Each row starts 3 further on than the last, and the mask keeps values within the bit count: at 4
// bits, x 15 in row 1 gives 18 & 15 = 2.
Picture picture(int w, int h, int bits) {
  Picture p(h, std::vector<std::uint8_t>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[y][x] = static_cast<std::uint8_t>((x + 3 * y) & ((1 << bits) - 1));
  return p;
}

Bytes text(const std::string& t) {
  return Bytes(t.begin(), t.end());
}

void put_u32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF2 font of `count` glyphs of 8 x `height`, each row the glyph's number, with a Unicode
// table mapping glyph g to U+0041 + g.
Bytes psf2(std::uint32_t count, std::uint32_t height, bool table) {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  // In order: version, header size, flags (1: a Unicode table follows), glyph count, bytes per
  // glyph, height, width. At width 8 a row is one byte, so bytes per glyph equals the height.
  for (std::uint32_t v : {0u, 32u, table ? 1u : 0u, count, height, height, 8u}) put_u32(b, v);
  for (std::uint32_t g = 0; g < count; ++g)
    for (std::uint32_t r = 0; r < height; ++r) b.push_back(static_cast<std::uint8_t>(g * 3 + r));
  if (table)
    for (std::uint32_t g = 0; g < count; ++g) {
      // The remainder keeps the code within A to Z, a single byte in UTF-8; 0xFF then ends the
      // glyph's entry.
      b.push_back(static_cast<std::uint8_t>(0x41 + g % 26));
      b.push_back(0xFF);
    }
  return b;
}

const std::string kBdfHeader =
    "STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 12 0 -2\nSTARTPROPERTIES 4\n"
    "FONT_ASCENT 10\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
    "ENDPROPERTIES\n";

void font_seeds() {
  seed("fuzz_psf_glyphs", "psf2_table", psf2(26, 8, true));
  seed("fuzz_psf_glyphs", "psf2_tall", psf2(96, 16, false));
  {
    // Mode 0x02 announces a Unicode table and leaves the count at 256 glyphs, here of 8 bytes.
    // Table entries are 16-bit little-endian, each closed by 0xFFFF.
    Bytes psf1 = {0x36, 0x04, 0x02, 8};
    for (int i = 0; i < 256 * 8; ++i) psf1.push_back(static_cast<std::uint8_t>(i * 7));
    for (int g = 0; g < 256; ++g)
      psf1.insert(psf1.end(), {static_cast<std::uint8_t>(g), 0, 0xFF, 0xFF});
    seed("fuzz_psf_glyphs", "psf1_table", psf1);
  }
  {
    Bytes cut = psf2(26, 8, true);
    // 32 + 208 + 52 = 292 bytes become 146: the header survives, but only 114 of its 208 glyph
    // bytes.
    cut.resize(cut.size() / 2);
    seed("fuzz_psf_glyphs", "psf2_cut", cut);
  }
  std::string glyphs;
  // The box varies while the bitmap stays at four rows, one of them two bytes wide, so rows and
  // box often disagree: code 32 declares 3 x 12.
  for (int c = 0x20; c < 0x60; ++c)
    glyphs += "STARTCHAR c\nENCODING " + std::to_string(c) + "\nDWIDTH " +
              std::to_string(6 + c % 5) + " 0\nBBX " + std::to_string(1 + c % 10) + " " +
              std::to_string(2 + c % 11) + " " + std::to_string(c % 3 - 1) + " " +
              std::to_string(c % 4 - 2) + "\nBITMAP\nFF\n81\nA5C3\n7E\nENDCHAR\n";
  seed("fuzz_bdf_glyphs", "font", text(kBdfHeader + "CHARS 64\n" + glyphs + "ENDFONT\n"));
  seed("fuzz_bdf_glyphs", "no_properties",
       text("STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTCHAR A\nENCODING 65\nBBX 8 8 0 -1\n"
            "BITMAP\nFF\nENDCHAR\nENDFONT\n"));
  // Large boxes with no rows: what is kept has to stay bounded by the file, not by the boxes.
  std::string empty_boxes;
  // At one bit per pixel a box takes 32768 bytes, so 4000 would need 125 MiB, past the 64 MiB
  // limit of memory_limit.cpp. Odd codes lack even the BITMAP line.
  for (int c = 0; c < 4000; ++c)
    empty_boxes += "STARTCHAR e\nENCODING " + std::to_string(c) + "\nBBX 512 512 0 0\n" +
                   (c % 2 == 0 ? "BITMAP\n" : "") + "ENDCHAR\n";
  seed("fuzz_bdf_glyphs", "large_empty_boxes", text(kBdfHeader + empty_boxes + "ENDFONT\n"));
  std::string hex;
  for (int c = 0x20; c < 0x60; ++c) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X:", c);
    hex += code;
    const int digits = c % 7 == 0 ? 64 : 32;
    for (int d = 0; d < digits; ++d) hex += "0123456789ABCDEF"[(c * 5 + d * 3) % 16];
    hex += "\n";
  }
  seed("fuzz_hex_glyphs", "font", text(hex));
  // The first line is 5 + 32 + 1 = 38 characters, so one good glyph comes before the line with too
  // few digits.
  seed("fuzz_hex_glyphs", "broken_line", text(hex.substr(0, 38) + "0042:12\n"));
  seed("fuzz_hex_glyphs", "comments_crlf",
       text("# comment\r\n\r\n10FFFF:" + std::string(32, 'F') + "\r\n"));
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
  // Only the 2048 bytes present may be copied; the rest of the table must keep its former
  // contents.
  seed(glyphs, "declares_4096_holds_2048", build_block(0xFE, 4096, ramp(2048)));
  seed(glyphs, "length_16_then_more", build_block(0xFE, 16, ramp(200)));
  seed(glyphs, "length_0", build_block(0xFE, 0, ramp(16)));
  seed(glyphs, "length_max", build_block(0xFE, 0xFFFFFFFF, ramp(64)));
  seed(glyphs, "header_cut", Bytes{0xFD, 1, 2, 3});
  seed(glyphs, "first_byte_0", Bytes(32, 0));

  const std::string block = "fuzz_block_preview";
  // 4640 is a 32-byte header plus 512 x 9 = 4608 pixels.
  seed(block, "preview_long", build_block(0xFE, 4640, image_payload(1, 512, 9, 512, ramp(4608))));
  seed(block, "preview_short", build_block(0xFD, 4640, image_payload(1, 512, 9, 512, ramp(4608))));
  seed(block, "narrow_256x9", build_block(0xFE, 2336, image_payload(1, 256, 9, 256, ramp(2304))));
  seed(block, "one_too_long", build_block(0xFE, 4641, image_payload(1, 512, 9, 512, ramp(4609))));
  seed(block, "short_65535", build_block(0xFD, 65535, image_payload(1, 512, 9, 512, ramp(512))));
  for (const std::uint32_t bpp : {0u, 2u, 3u, 4u, 0xFFFFFFFFu})
    seed(block, "bpp_" + std::to_string(bpp),
         build_block(0xFE, 4640, image_payload(bpp, 512, 9, 512, ramp(4608))));
  seed(block, "pitch_0_height_max",
       build_block(0xFE, 96, image_payload(1, 512, 0xFFFFFFFF, 0, ramp(64))));
  // The pitch times the height is 0x100010000, which in 32 bits wraps to 0x10000.
  seed(block, "pitch_height_wrap",
       build_block(0xFE, 132, image_payload(1, 0x10000, 0x10001, 0x10000, ramp(100))));
  seed(block, "width_max", build_block(0xFE, 132, image_payload(1, 0xFFFFFFFF, 9, 16, ramp(100))));
  {
    Bytes legacy{0, 0, 0, 0};
    // The width sits above the low three bits, so 8191 is the most 16 bits can hold. With 65535
    // rows the header claims over 536 million pixels, and 400 bytes follow.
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
  // 33 pixels of 4 bits end in half a byte: 17 bytes, padded to 20.
  seed(bmp, "four_bit", build_bmp(BmpFields().with_bits(4).with_picture(picture(33, 9, 4))));
  seed(bmp, "one_bit_top_down",
       build_bmp(BmpFields().with_bits(1).with_top_down(true).with_picture(picture(100, 9, 1))));
  seed(bmp, "core_header",
       build_bmp(BmpFields().with_info_size(12).with_bits(4).with_picture(picture(16, 9, 4))));
  seed(bmp, "info_108", build_bmp(BmpFields().with_info_size(108).with_picture(picture(8, 4, 8))));
  seed(bmp, "info_124_1bit",
       build_bmp(BmpFields().with_info_size(124).with_bits(1).with_picture(picture(8, 4, 1))));
  // Starting at offset 14, a 16-byte info header ends at 30, right after the bit count at 28.
  seed(bmp, "info_16", build_bmp(BmpFields().with_info_size(16).with_picture(picture(8, 4, 8))));
  seed(bmp, "offset_0",
       build_bmp(BmpFields().with_pixel_offset(0u).with_bits(4).with_picture(picture(8, 4, 4))));
  seed(bmp, "short_palette",
       build_bmp(BmpFields()
                     .with_palette(std::vector<fp::Rgb>{{1, 2, 3}, {4, 5, 6}})
                     .with_raw_pixels(Bytes{1, 2, 3, 4})
                     .with_width(4)
                     .with_height(1)));
  seed(bmp, "bits_24",
       build_bmp(BmpFields().with_bits(24).with_raw_pixels(ramp(24)).with_width(2).with_height(2)));
  {
    Bytes cut = build_bmp(BmpFields().with_picture(picture(8, 4, 8)));
    // Rows are 8 bytes, so of 32 pixel bytes 20 remain: two rows and half of the third.
    cut.resize(cut.size() - 12);
    seed(bmp, "cut_mid_row", cut);
  }
  // Three pixels of 5, end of line, three literal pixels with a padding byte, then a move by 1, 1
  // to x 4. The run of 200 starts there, where only 4 pixels of the row are left.
  seed(bmp, "rle8",
       build_bmp(
           BmpFields()
               .with_compression(1)
               .with_raw_pixels(Bytes{3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 200, 7, 0, 0, 0, 1})
               .with_width(8)
               .with_height(4)));
  // Runs alternate two nibbles: 5, 0x12 gives 1 2 1 2 1. The last run, 9 long, starts at x 4 of a
  // 9-pixel row, so 4 pixels overrun.
  seed(bmp, "rle4",
       build_bmp(
           BmpFields()
               .with_bits(4)
               .with_compression(2)
               .with_raw_pixels(Bytes{5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 2, 1, 0, 9, 0x34, 0, 1})
               .with_width(9)
               .with_height(3)));
  font_seeds();
  return 0;
}
