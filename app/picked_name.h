// --pick's output: the name the dialog confirmed, as the bytes that open the file it names
// (terminal_encoding.h), on stdout.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fp {

// Writes the name and a newline to `out`, as printed_name gives it. The exit status: 0, or 1
// after one line on stderr when the console's encoding cannot show the name (Windows) or the
// write fails.
int print_picked_name(std::string_view name, std::FILE* out);

}  // namespace fp
