// A 256-glyph table in code-page order, looked up by Unicode in console fonts and stored the
// runtime's way: one byte per row, bit 0 the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/psf_font.h"

namespace fp {

// What a code-page byte shows: its code point and an alternative the fonts may list it under
// (0: none). A code point of 0 makes the cell blank.
struct CodePageChar {
  char32_t code_point = 0;
  char32_t alternate = 0;
};

struct CodePageGlyphs {
  std::vector<std::uint8_t> table;  // 256 x height bytes
  std::vector<int> missing;         // codes no font has a glyph for (left blank)
  std::vector<int> from_fallback;   // codes taken from a font after the first
};

std::uint8_t reverse_bits(std::uint8_t row);

// Tries the fonts in order for every code; all of them must be 8 pixels wide and `height` high.
// Returns false with `error` set when a font has another size.
bool build_code_page_glyphs(std::span<const CodePageChar, 256> chars,
                            std::span<const PsfFont* const> fonts, int height, CodePageGlyphs& out,
                            std::string& error);

// Reads the fonts named by files (the first is the main source, the others fill its gaps) from
// dir and builds the table from them. On failure prints "tool: reason" and returns false.
bool load_code_page_glyphs(const std::string& dir, std::span<const char* const> files,
                           std::span<const CodePageChar, 256> chars, int height,
                           CodePageGlyphs& out, const char* tool);

// Prints which codes were missing or came from a fallback font (the tools' diagnostics).
void report_code_page_glyphs(const char* what, const CodePageGlyphs& glyphs);

}  // namespace fp
