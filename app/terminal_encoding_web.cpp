// The browser build has no terminal and no locale data: names go out in UTF-8 through the code
// page's own table, which keeps the C library's character-set tables (iconv's) out of the page.
#include <cstdint>
#include <string>

#include "app/terminal_encoding.h"
#include "platform/text/cp1251_table.h"

namespace fp {

std::string terminal_codeset() {
  return "UTF-8";
}

std::optional<std::string> printed_name(std::string_view name) {
  std::string out;
  for (const char byte : name) {
    const auto b = static_cast<unsigned char>(byte);
    const char32_t c = b < 0x80    ? b
                       : b >= 0xC0 ? char32_t{0x0410} + (b - 0xC0)
                                   : kCp1251High[b - 0x80];
    if (b >= 0x80 && c == 0) return std::nullopt;  // 0x98: undefined in the code page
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
