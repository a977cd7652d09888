// fontpick-make's command line: fontpick-make FONT [-o OUT] [--bmp 1|4|8] [--first CODE |
// --chars TEXT] [--colours FG,BG] [--force].
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fp::make {

struct Options {
  enum class Action { make, help, version, usage_error };
  Action action = Action::make;
  std::string error;  // usage_error: what was wrong, one short phrase
  std::string font;
  std::string out;              // empty: the font's name with .fnt or .bmp, here
  int bmp_bits = 0;             // 0: a block file
  std::vector<char32_t> chars;  // the code points of the cells, at most 64
  bool colours_given = false;
  std::uint8_t ink = 15;
  std::uint8_t paper = 0;
  bool force = false;
};

// The code points of the cells by default: U+0020 to U+005F, what our samples show.
inline constexpr char32_t kDefaultFirst = 0x20;

Options parse_options(std::span<const std::string_view> args);

// UTF-8 text to code points; false for malformed UTF-8.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out);

// The output name when none is given: FONT without its directory, a ".gz" and its last
// extension, with ".fnt" or ".bmp".
std::string default_output(const std::string& font, bool bmp);

std::string_view usage_line();
std::string help_text();

}  // namespace fp::make
