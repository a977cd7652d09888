// Reading a headless script: one file per system (script_file.cpp, script_file_win32.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/backends/headless/headless_script.h"

namespace fp {

// The whole script into text, or why it cannot be had: only a regular file up to
// kMaxScriptBytes is read, so that a device or a pipe cannot feed it without end. The path is
// the host's own (environment_path), which keeps every character of the user's name.
std::optional<std::string> read_script_file(const std::filesystem::path& path, std::string& text);

// The reading both systems share, once the file is open: read_some(buffer, count) gives the
// count read, 0 at the end or -1 on an error. The buffer is sized to the file, one byte more to
// see its end at once; a file that grows while it is read gets more room, up to one byte more
// than allowed, which tells it is too large.
template <typename ReadSome>
std::optional<std::string> read_script_bytes(std::uint64_t size, ReadSome read_some,
                                             std::string& text) {
  constexpr std::size_t kReadLimit = kMaxScriptBytes + 1;
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxScriptBytes)) + 1,
                     '\0');
  std::size_t got = 0;
  while (true) {
    if (got == buffer.size()) {
      if (buffer.size() >= kReadLimit) break;
      buffer.resize(std::min(kReadLimit, 2 * buffer.size()));
    }
    const std::int64_t n = read_some(buffer.data() + got, buffer.size() - got);
    if (n < 0) return "cannot be read";
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxScriptBytes) return "is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
  buffer.resize(got);
  text = std::move(buffer);
  return std::nullopt;
}

}  // namespace fp
