/*
 * Reports a lost display on stderr with one write call and ends the process at once.
 */
#include "platform/backends/sdl/lost_display.h"

#include <unistd.h>

#include <cstddef>
#include <string_view>

namespace fp {

void end_process_display_lost(const char* what) {
  char line[256];
  std::size_t length = 0;
  const auto add = [&](std::string_view part) {
    // Stops at 255 bytes, which keeps the last slot of line for the newline.
    for (const char c : part)
      if (length < sizeof line - 1) line[length++] = (c >= 0x20 && c < 0x7f) ? c : '?';
  };
  add("fontpick: lost the connection to ");
  add(what != nullptr ? what : "");
  line[length++] = '\n';
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
  _exit(kDisplayLostStatus);
}

}  // namespace fp
