// Writes the sample font images: 512x9 pictures whose row 0 is the font-image header row and
// whose rows 1-8 hold a strip of 8x8 code-page-437 glyphs from Uni2-VGA8, as block files
// holding an Image and as BMPs of 8, 4 and 1 bits per pixel.
//   make_font_samples <console font directory> <output directory>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/code_page_glyphs.h"
#include "tools/cp437.h"
#include "tools/output_file.h"
#include "tools/psf_font.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 9;
constexpr int kGlyphSize = 8;
// 64 characters of 8 pixels fill the 512 columns: space up to '_'.
constexpr int kFirstCode = 32;
constexpr int kLastCode = kFirstCode + kWidth / kGlyphSize - 1;
constexpr std::size_t kImageHeaderSize = 32;
constexpr std::uint32_t kImageType = 7;

using Rgb = std::array<std::uint8_t, 3>;
// Palette indices, row 0 first, kWidth per row.
using Picture = std::vector<std::uint8_t>;

void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Row 0: version 0, first and last code, one width byte per character; the rest 0.
// `with_header` false leaves row 0 as background, for BMPs whose pixels cannot hold bytes.
Picture make_picture(const std::vector<std::uint8_t>& glyphs8, std::uint8_t ink, bool with_header) {
  Picture p(static_cast<std::size_t>(kWidth) * kHeight, 0);
  if (with_header) {
    p[0] = 0;
    p[1] = kFirstCode;
    p[2] = kLastCode;
    for (int c = kFirstCode; c <= kLastCode; ++c) p[3 + c - kFirstCode] = kGlyphSize;
  }
  for (int c = kFirstCode; c <= kLastCode; ++c) {
    const int x0 = (c - kFirstCode) * kGlyphSize;
    for (int r = 0; r < kGlyphSize; ++r) {
      const std::uint8_t row = glyphs8[static_cast<std::size_t>(c * kGlyphSize + r)];
      for (int k = 0; k < kGlyphSize; ++k)  // bit 0 is the leftmost pixel
        if (row & (1u << k)) p[static_cast<std::size_t>((1 + r) * kWidth + x0 + k)] = ink;
    }
  }
  return p;
}

// The complete 512x9 Image: the 32-byte header, then the rows (pitch 512, no end-of-row bytes).
std::vector<std::uint8_t> make_image(const Picture& p) {
  std::vector<std::uint8_t> image;
  put_le(image, kImageType, 4);
  put_le(image, 1, 4);  // bytes per pixel
  put_le(image, kWidth, 4);
  put_le(image, kHeight, 4);
  put_le(image, kWidth, 4);  // pitch: 512 is already a multiple of 16
  image.resize(kImageHeaderSize, 0);
  image.insert(image.end(), p.begin(), p.end());
  return image;
}

std::vector<std::uint8_t> make_bmp(const Picture& p, int bits, const std::vector<Rgb>& colours,
                                   bool top_down) {
  const std::uint32_t row_bytes = ((kWidth * static_cast<std::uint32_t>(bits) + 31) / 32) * 4;
  const std::uint32_t entries = 1u << bits;
  const std::uint32_t pixels_at = 14 + 40 + 4 * entries;
  const std::uint32_t pixel_bytes = row_bytes * kHeight;
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  put_le(bmp, pixels_at + pixel_bytes, 4);
  put_le(bmp, 0, 4);  // two reserved words
  put_le(bmp, pixels_at, 4);
  put_le(bmp, 40, 4);  // BITMAPINFOHEADER
  put_le(bmp, kWidth, 4);
  put_le(bmp, static_cast<std::uint32_t>(top_down ? -kHeight : kHeight), 4);
  put_le(bmp, 1, 2);  // planes
  put_le(bmp, static_cast<std::uint32_t>(bits), 2);
  put_le(bmp, 0, 4);  // no compression
  put_le(bmp, pixel_bytes, 4);
  put_le(bmp, 2835, 4);  // 72 dpi
  put_le(bmp, 2835, 4);
  put_le(bmp, entries, 4);
  put_le(bmp, 0, 4);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const Rgb c = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
    bmp.insert(bmp.end(), {c[2], c[1], c[0], 0});
  }
  for (int n = 0; n < kHeight; ++n) {
    const int y = top_down ? n : kHeight - 1 - n;
    std::vector<std::uint8_t> row(row_bytes, 0);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t v = p[static_cast<std::size_t>(y * kWidth + x)];
      const int bit = x * bits;  // most significant bits are the leftmost pixel
      row[static_cast<std::size_t>(bit / 8)] |=
          static_cast<std::uint8_t>((v & (entries - 1)) << (8 - bits - bit % 8));
    }
    bmp.insert(bmp.end(), row.begin(), row.end());
  }
  return bmp;
}

// The runtime's default palette, from the standard 6-bit VGA table widened to 8 bits.
std::vector<Rgb> default_palette() {
  std::vector<std::array<int, 3>> dac = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int g : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63})
    dac.push_back({g, g, g});
  // Nine runs of 24 hues: three brightnesses, each at three saturations.
  const int runs[9][5] = {{63, 0, 16, 31, 47}, {63, 31, 39, 47, 55}, {63, 45, 49, 54, 58},
                          {28, 0, 7, 14, 21},  {28, 14, 17, 21, 24}, {28, 20, 22, 24, 26},
                          {16, 0, 4, 8, 12},   {16, 8, 10, 12, 14},  {16, 11, 12, 13, 15}};
  for (const auto& run : runs) {
    const int hi = run[0];
    const int lo = run[1];
    const int up[5] = {lo, run[2], run[3], run[4], hi};          // lo rising to hi
    for (int i = 0; i < 4; ++i) dac.push_back({up[i], lo, hi});  // blue to magenta
    for (int i = 4; i > 0; --i) dac.push_back({hi, lo, up[i]});  // magenta to red
    for (int i = 0; i < 4; ++i) dac.push_back({hi, up[i], lo});  // red to yellow
    for (int i = 4; i > 0; --i) dac.push_back({up[i], hi, lo});  // yellow to green
    for (int i = 0; i < 4; ++i) dac.push_back({lo, hi, up[i]});  // green to cyan
    for (int i = 4; i > 0; --i) dac.push_back({lo, up[i], hi});  // cyan to blue
  }
  while (dac.size() < 256) dac.push_back({0, 0, 0});
  std::vector<Rgb> palette;
  for (const auto& c : dac) {
    Rgb rgb;
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<std::uint8_t>(c[i] * 255 / 63);
    palette.push_back(rgb);
  }
  return palette;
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
  const std::vector<Rgb> vga = default_palette();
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
      {"glyphs-fe.fnt", fp::block_file_fe(make_image(make_picture(table, 15, true)))},
      {"glyphs-fd.fnt", fp::block_file_fd(make_image(make_picture(table, 14, true)))},
      {"glyphs8.bmp", make_bmp(make_picture(table, 13, true), 8, amber, false)},
      {"glyphs8-topdown.bmp", make_bmp(make_picture(table, 13, true), 8, amber, true)},
      {"glyphs4.bmp", make_bmp(make_picture(table, 14, false), 4, green, false)},
      {"glyphs1.bmp", make_bmp(make_picture(table, 1, false), 1, sky, false)},
  };
  const std::string dir = argv[2];
  for (const Sample& s : samples)
    if (!fp::write_output_file(dir + "/" + s.name, s.bytes)) return 1;
  return 0;
}
