// Code page 1251 bytes as UTF-8, through the code page's own table: for what leaves the
// program where the system takes UTF-8 (the page's text, a terminal in the browser build).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/cp1251_table.h"

namespace fp {

// Nothing when the text holds 0x98, which the code page leaves undefined.
inline std::optional<std::string> cp1251_to_utf8(std::string_view text) {
  std::string out;
  for (const char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    const char32_t c = b < 0x80    ? b
                       : b >= 0xC0 ? char32_t{0x0410} + (b - 0xC0)
                                   : kCp1251High[b - 0x80];
    if (b >= 0x80 && c == 0) return std::nullopt;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace fp
