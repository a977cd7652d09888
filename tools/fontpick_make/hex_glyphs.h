// A font in the plain-text bitmap form of GNU Unifont (.hex): one glyph a line, "CODE:ROWS",
// CODE 4 to 6 hexadecimal digits, ROWS 16 rows of 8, 16, 24 or 32 pixels in hexadecimal.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/fontpick_make/font_glyphs.h"

namespace fp::make {

// The bytes start like a .hex font: a glyph line (after blank or '#' comment lines).
bool is_hex(std::span<const std::uint8_t> bytes);

// nullptr with `error` set (one phrase) when the bytes are no .hex font we read. The glyphs are
// read from `bytes`, which the caller keeps for as long as they are used.
std::unique_ptr<FontGlyphs> hex_glyphs(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace fp::make
