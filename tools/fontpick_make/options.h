// fontpick-make's command line: fontpick-make FONT [-o OUT] [--bmp 1|4|8] [--first CODE |
// --chars TEXT] [--rows auto|N] [--colours FG,BG] [--force].
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fontpick_make/cell_layout.h"

namespace fp::make {

struct Options {
  enum class Action { make, help, version, usage_error };
  Action action = Action::make;
  std::string error;  // usage_error: what was wrong, one short phrase
  std::string font;
  // empty: the font's name with .fnt or .bmp, here; ending in '/': that name in that directory
  std::string out;
  int bmp_bits = 0;             // 0: a block file
  std::vector<char32_t> chars;  // the code points of the cells, at most 64
  bool colours_given = false;
  std::uint8_t ink = 15;
  std::uint8_t paper = 0;
  bool force = false;
  RowChoice rows;  // which 8 rows of a bitmap font the cells hold
};

// The largest row --rows takes: no bitmap font for 8-pixel cells is taller.
inline constexpr int kLastRow = 511;

// The code points of the cells by default: U+0020 to U+005F, what our samples show.
inline constexpr char32_t kDefaultFirst = 0x20;

Options parse_options(std::span<const std::string_view> args);

// UTF-8 text to code points; false for malformed UTF-8.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out);

// The output name when none is given: FONT without its directory, a ".gz" and its last
// extension, with ".fnt" or ".bmp"; inside `directory` when one is given.
std::string default_output(const std::string& font, bool bmp, const std::string& directory = "");

std::string_view usage_line();
std::string help_text();

}  // namespace fp::make
