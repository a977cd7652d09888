#include "app/terminal_encoding.h"

namespace fp {

std::string terminal_codeset() {
  return "bytes";
}

std::optional<std::string> printed_name(std::string_view name) {
  // open() took these bytes; printed as they are, they open the same file from a script.
  return std::string(name);
}

}  // namespace fp
