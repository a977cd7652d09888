/*
 * Builds a 256-glyph table by looking each code up in a list of console fonts and mirroring the
 * rows into the runtime's bit order. load_code_page_glyphs reads the files and passes pointers to
 * build_code_page_glyphs, which fills the table and the lists of missing and fallback codes;
 * report_code_page_glyphs prints those lists.
 */
#include "tools/code_page_glyphs.h"

#include <cstdio>
#include <utility>

namespace fp {

// Moves bit k to bit 7 - k, since PSF rows keep the leftmost pixel in the high bit: 0xC0 becomes
// 0x03.
std::uint8_t reverse_bits(std::uint8_t row) {
  std::uint8_t out = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (row & (1u << bit)) out |= static_cast<std::uint8_t>(0x80u >> bit);
  return out;
}

bool build_code_page_glyphs(std::span<const CodePageChar, 256> chars,
                            std::span<const PsfFont* const> fonts, int height, CodePageGlyphs& out,
                            std::string& error) {
  for (const PsfFont* font : fonts) {
    if (font->width != 8 || font->height != height) {
      error = "font is " + std::to_string(font->width) + "x" + std::to_string(font->height) +
              ", wanted 8x" + std::to_string(height);
      return false;
    }
  }
  const std::size_t rows = static_cast<std::size_t>(height);
  // Cleared after the size check, so a refused font leaves out as it was. Blank and missing codes
  // keep the zero rows assigned here.
  out = {};
  out.table.assign(256 * rows, 0);
  for (int code = 0; code < 256; ++code) {
    const CodePageChar& c = chars[static_cast<std::size_t>(code)];
    if (c.code_point == 0) continue;
    std::span<const std::uint8_t> glyph;
    // Both code points are tried in one font before the next, so the main font's alternate wins
    // over a fallback's exact match.
    for (std::size_t f = 0; f < fonts.size() && glyph.empty(); ++f) {
      glyph = fonts[f]->glyph_for(c.code_point);
      if (glyph.empty() && c.alternate != 0) glyph = fonts[f]->glyph_for(c.alternate);
      if (!glyph.empty() && f > 0) out.from_fallback.push_back(code);
    }
    if (glyph.empty()) {
      out.missing.push_back(code);
      continue;
    }
    // The width of 8 was checked above, so one glyph row is one byte.
    for (std::size_t r = 0; r < rows; ++r)
      out.table[static_cast<std::size_t>(code) * rows + r] = reverse_bits(glyph[r]);
  }
  return true;
}

void report_code_page_glyphs(const char* what, const CodePageGlyphs& glyphs) {
  auto list = [](const std::vector<int>& codes) {
    std::string s;
    char hex[8];
    for (int c : codes) {
      std::snprintf(hex, sizeof hex, " 0x%02X", c);
      s += hex;
    }
    return s;
  };
  if (!glyphs.missing.empty())
    std::fprintf(stderr, "%s: no glyph (blank) for%s\n", what, list(glyphs.missing).c_str());
  if (!glyphs.from_fallback.empty())
    std::fprintf(stderr, "%s: from the second font:%s\n", what, list(glyphs.from_fallback).c_str());
}

bool load_code_page_glyphs(const std::string& dir, std::span<const char* const> files,
                           std::span<const CodePageChar, 256> chars, int height,
                           CodePageGlyphs& out, const char* tool) {
  std::vector<PsfFont> fonts;
  std::string error;
  for (const char* file : files) {
    auto font = read_psf_file(dir + "/" + file, error);
    if (!font) {
      std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
      return false;
    }
    fonts.push_back(std::move(*font));
  }
  // The pointers are taken once fonts is complete, because push_back can move its elements.
  std::vector<const PsfFont*> order;
  for (const auto& font : fonts) order.push_back(&font);
  if (!build_code_page_glyphs(chars, order, height, out, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, files.empty() ? "" : files[0], error.c_str());
    return false;
  }
  return true;
}

}  // namespace fp
