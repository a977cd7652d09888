// Writes "font16": the code-page-1251 8x16 glyph table (bit 0 the leftmost pixel) from
// FullCyrSlav-VGA16, as a 0xFE block file of 5 + 4096 bytes.
//   make_font16 <console font directory> <output file>
#include <array>
#include <cstdio>
#include <string>

#include "platform/text/cp1251.h"
#include "tools/code_page_glyphs.h"
#include "tools/output_file.h"
#include "tools/psf_font.h"

namespace {

constexpr int kGlyphHeight = 16;
constexpr std::size_t kTableSize = 256 * kGlyphHeight;

// Code page 1251 by Unicode. 0x00-0x1F and 0x7F are control codes and stay blank, as does the
// undefined 0x98; 0xC0-0xFF are А..я.
constexpr std::array<fp::CodePageChar, 256> cp1251_chars() {
  std::array<fp::CodePageChar, 256> chars{};
  for (int c = 0x20; c < 0x7F; ++c) chars[c].code_point = static_cast<char32_t>(c);
  for (int c = 0; c < 64; ++c) chars[0x80 + c].code_point = fp::kCp1251High[c];
  for (int c = 0; c < 64; ++c) chars[0xC0 + c].code_point = 0x0410 + static_cast<char32_t>(c);
  return chars;
}

constexpr auto kCp1251 = cp1251_chars();
static_assert(kCp1251[0xCE].code_point == U'О' && kCp1251[0xF2].code_point == U'т' &&
              kCp1251[0xFC].code_point == U'ь' && kCp1251[0xA8].code_point == U'Ё');

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <console font directory> <output file>\n", argv[0]);
    return 2;
  }
  const char* const files[] = {"FullCyrSlav-VGA16.psf.gz"};
  fp::CodePageGlyphs glyphs;
  if (!fp::load_code_page_glyphs(argv[1], files, kCp1251, kGlyphHeight, glyphs, "make_font16"))
    return 1;
  fp::report_code_page_glyphs("font16", glyphs);
  if (glyphs.table.size() != kTableSize) return 1;
  return fp::write_output_file(argv[2], fp::block_file_fe(glyphs.table)) ? 0 : 1;
}
