// Text from a file, the environment or the command line as it may be shown on a terminal:
// printable ASCII as it is, every other byte as \xHH, so that no escape sequence gets through.
#pragma once

#include <string>
#include <string_view>

namespace fp {

inline std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace fp
