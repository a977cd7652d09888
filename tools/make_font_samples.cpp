// Writes the sample font images: 512x9 pictures whose row 0 is the font-image header row and
// whose rows 1-8 hold a strip of 8x8 code-page-437 glyphs from Uni2-VGA8, as block files
// holding an Image and as BMPs of 8, 4 and 1 bits per pixel.
//   make_font_samples <console font directory> <output directory>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "tools/code_page_glyphs.h"
#include "tools/cp437.h"
#include "tools/font_image.h"
#include "tools/output_file.h"
#include "tools/psf_font.h"

namespace {

constexpr int kGlyphSize = fp::kCellSize;
// 64 characters of 8 pixels fill the 512 columns: space up to '_'.
constexpr int kFirstCode = 32;
constexpr int kLastCode = kFirstCode + fp::kCellCount - 1;

using Rgb = fp::Rgb8;

// `with_header` false leaves row 0 as background, for BMPs whose pixels cannot hold bytes.
fp::FontPicture make_picture(const std::vector<std::uint8_t>& glyphs8, std::uint8_t ink,
                             bool with_header) {
  fp::FontPicture p;
  if (with_header) fp::put_header_row(p, kFirstCode, kLastCode);
  for (int c = kFirstCode; c <= kLastCode; ++c)
    fp::put_cell(p, c - kFirstCode,
                 std::span<const std::uint8_t, kGlyphSize>(
                     glyphs8.data() + static_cast<std::size_t>(c * kGlyphSize), kGlyphSize),
                 ink, 0);
  return p;
}

struct Sample {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <console font directory> <output directory>\n", argv[0]);
    return 2;
  }
  const char* const files[] = {"Uni2-VGA8.psf.gz"};
  fp::CodePageGlyphs glyphs;
  if (!fp::load_code_page_glyphs(argv[1], files, fp::kCp437, kGlyphSize, glyphs,
                                 "make_font_samples"))
    return 1;
  for (int code : glyphs.missing) {
    if (code >= kFirstCode && code <= kLastCode) {
      std::fprintf(stderr, "make_font_samples: no glyph for 0x%02X\n", code);
      return 1;
    }
  }

  // A BMP's colour table replaces the first screen palette entries while it is previewed.
  // The tables keep the entries the interface draws with (0, 1, 4, 7, 9, 10, 12, 15) and
  // change the hover colours 3 and 11 and the ink, so the recolouring shows but stays legible.
  const std::vector<Rgb> vga = fp::default_palette_rgb();
  std::vector<Rgb> amber = vga;  // 8 bits: amber hover, orange ink 13
  amber[3] = {150, 90, 0};
  amber[11] = {255, 200, 60};
  amber[13] = {255, 150, 30};
  std::vector<Rgb> green(vga.begin(), vga.begin() + 16);  // 4 bits: green hover, lime ink 14
  green[3] = {0, 120, 60};
  green[11] = {120, 255, 160};
  green[14] = {150, 255, 110};
  const std::vector<Rgb> sky = {{0, 0, 0}, {60, 140, 255}};  // 1 bit: black and sky-blue ink

  const auto& table = glyphs.table;
  const Sample samples[] = {
      {"glyphs-fe.fnt", fp::block_file_fe(fp::image_payload(make_picture(table, 15, true)))},
      {"glyphs-fd.fnt", fp::block_file_fd(fp::image_payload(make_picture(table, 14, true)))},
      {"glyphs8.bmp", fp::bmp_file(make_picture(table, 13, true), 8, amber, false)},
      {"glyphs8-topdown.bmp", fp::bmp_file(make_picture(table, 13, true), 8, amber, true)},
      {"glyphs4.bmp", fp::bmp_file(make_picture(table, 14, false), 4, green, false)},
      {"glyphs1.bmp", fp::bmp_file(make_picture(table, 1, false), 1, sky, false)},
  };
  const std::string dir = argv[2];
  for (const Sample& s : samples)
    if (!fp::write_output_file(dir + "/" + s.name, s.bytes)) return 1;
  return 0;
}
