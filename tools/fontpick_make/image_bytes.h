// What fontpick-make makes of laid-out cells: the bytes of the font image (block file or BMP,
// its header row and colours), and the one phrase that says why a font could not be laid out.
// Shared by the program and the page's font converter, so both make the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/options.h"

namespace fp::make {

// "U+0041 'A'": a code point as the messages name it.
std::string code_name(char32_t c);

// Why nothing was laid out ("the glyph of U+0057 'W' is 9 pixels wide; a cell holds 8"), or ""
// when the cells were laid out.
std::string layout_refusal(const CellLayout& layout);

// The file's bytes for o.chars laid out as `layout`, in o's form and colours.
std::vector<std::uint8_t> image_bytes(const Options& o, const CellLayout& layout);

}  // namespace fp::make
