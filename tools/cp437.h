// Code page 437 by Unicode, with its graphics at 0x01-0x1F and 0x7F; 0x00 is left blank.
#pragma once

#include <array>

#include "platform/text/code_page_437.h"
#include "tools/code_page_glyphs.h"

namespace fp {

inline constexpr std::array<CodePageChar, 256> cp437_chars() {
  std::array<CodePageChar, 256> chars{};
  for (int c = 0; c < 32; ++c) chars[c].code_point = kCp437Low[c];
  for (int c = 0x20; c < 0x7F; ++c) chars[c].code_point = static_cast<char32_t>(c);
  chars[0x7F].code_point = kCp437Delete;
  for (int c = 0; c < 128; ++c) chars[0x80 + c].code_point = kCp437High[c];
  // These fonts list the pointers as the triangles U+25B6 and U+25C0.
  chars[0x10].alternate = 0x25B6;
  chars[0x11].alternate = 0x25C0;
  return chars;
}

inline constexpr std::array<CodePageChar, 256> kCp437 = cp437_chars();

}  // namespace fp
