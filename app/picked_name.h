// --pick's output: the name the dialog confirmed, from code page 1251 into the terminal's
// encoding, on stdout.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace fp {

// The bytes of a code-page-1251 name in the character set `codeset` (an iconv name, as
// nl_langinfo(CODESET) gives it; on Windows a code page's number). Nothing when the set lacks
// one of its characters (or 0x98, which code page 1251 leaves undefined): a name changed on its
// way would name another file.
std::optional<std::string> cp1251_to(std::string_view name, const char* codeset);

// Writes the name and a newline to `out` in the terminal's encoding (LC_CTYPE must be set from
// the environment). The exit status: 0, or 1 after one line on stderr when the encoding cannot
// show the name or the write fails.
int print_picked_name(std::string_view name, std::FILE* out);

}  // namespace fp
