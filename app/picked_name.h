// --pick's output: the name the dialog confirmed, from code page 1251 into the terminal's
// encoding, on stdout.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fp {

// Writes the name and a newline to `out` in the terminal's encoding (LC_CTYPE must be set from
// the environment). The exit status: 0, or 1 after one line on stderr when the encoding cannot
// show the name or the write fails.
int print_picked_name(std::string_view name, std::FILE* out);

}  // namespace fp
