// What fontpick-make makes of laid-out cells: the bytes of the font image (block file or BMP,
// its header row of code-page-1251 codes and colours), and the one phrase that says why a font
// could not be laid out.
// Shared by the program and the page's font converter, so both make the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/options.h"

namespace fp::make {

// "U+0041 'A'": a code point as the messages name it.
std::string code_name(char32_t c);

// Why nothing was laid out ("its capitals are 9 rows tall; a cell holds 8"), or "" when the
// cells were laid out.
std::string layout_refusal(const CellLayout& layout);

// What fontpick-make's options would make of a refused font, or "": the way through.
std::string refusal_remedy(const CellLayout& layout);

// The code-page-1251 code of a code point, or nothing when the code page lacks it.
std::optional<std::uint8_t> cp1251_code(char32_t c);

// The file's bytes for o.chars laid out as `layout`, in o's form and colours.
std::vector<std::uint8_t> image_bytes(const Options& o, const CellLayout& layout);

}  // namespace fp::make
