// What the program prints for a script (--pick): a name as the bytes that open the same file
// outside the program. One file per system: terminal_encoding.cpp (POSIX: file names are
// bytes), terminal_encoding_win32.cpp (the file-name table, then the console's code page),
// terminal_encoding_web.cpp (UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fp {

// The character set the name is printed in, as messages name it: on Windows the console's
// output code page as its number, on the web UTF-8; on POSIX systems "bytes", the names' own.
std::string terminal_codeset();

// The bytes that name the file `name` (the program's bytes, as the listing gave them or as
// typed) names: on POSIX systems the bytes themselves, whatever the locale, since the file
// system takes them as they are; elsewhere the name converted as the program converts it to
// open the file, then into terminal_codeset(). Nothing when that set lacks one of its
// characters: a name changed on its way would name another file.
std::optional<std::string> printed_name(std::string_view name);

}  // namespace fp
