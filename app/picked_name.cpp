/*
 * Converts the picked name to its printed form and writes it as one line, turning either kind of
 * failure into a message and status 1.
 */
#include "app/picked_name.h"

#include <cerrno>
#include <cstring>

#include "app/terminal_encoding.h"

namespace fp {

int print_picked_name(std::string_view name, std::FILE* out) {
  const auto converted = printed_name(name);
  if (!converted) {
    std::fprintf(stderr, "fontpick: the name cannot be shown in the terminal's encoding %s\n",
                 terminal_codeset().c_str());
    return 1;
  }
  const std::string line = *converted + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  // The flush brings out errors that buffering would hide until exit.
  if (std::fflush(out) != 0 || !written || std::ferror(out)) {
    std::fprintf(stderr, "fontpick: cannot write the name to stdout: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace fp
