// The browser build has no terminal and no locale data: names go out in UTF-8 through the code
// page's own table, which keeps the C library's character-set tables (iconv's) out of the page.
#include <string>

#include "app/terminal_encoding.h"
#include "platform/text/cp1251_utf8.h"

namespace fp {

std::string terminal_codeset() {
  return "UTF-8";
}

std::optional<std::string> printed_name(std::string_view name) {
  return cp1251_to_utf8(name);
}

}  // namespace fp
