// The terminal's character set and the conversion of the program's code-page-1251 bytes into
// it, for what the program prints for a script (--pick). One file per system:
// terminal_encoding.cpp (iconv), terminal_encoding_win32.cpp (the console's code page).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fp {

// The character set the terminal takes: nl_langinfo(CODESET) (LC_CTYPE set from the
// environment); on Windows the console's output code page as its number.
std::string terminal_codeset();

// The bytes of a code-page-1251 name in the character set `codeset` (an iconv name; on Windows
// a code page's number). Nothing when the set lacks one of its characters (or 0x98, which code
// page 1251 leaves undefined): a name changed on its way would name another file.
std::optional<std::string> cp1251_to(std::string_view name, const char* codeset);

}  // namespace fp
