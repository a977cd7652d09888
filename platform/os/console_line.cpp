/*
 * Builds one message for stderr: each appender passes its bytes through printable() and returns
 * the object for chaining, and write() prints the collected line with a newline.
 */
#include "platform/os/console_line.h"

#include <cstdio>

#include "platform/text/printable.h"

namespace fp {

ConsoleLine& ConsoleLine::text(std::string_view bytes) {
  line_ += printable(bytes);
  return *this;
}

ConsoleLine& ConsoleLine::path(const std::filesystem::path& path) {
  line_ += printable(path.native());
  return *this;
}

ConsoleLine& ConsoleLine::reason(std::string_view utf8) {
  line_ += printable(utf8);
  return *this;
}

void ConsoleLine::write() const {
  std::fprintf(stderr, "%s\n", line_.c_str());
}

}  // namespace fp
