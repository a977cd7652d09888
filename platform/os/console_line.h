// A line for the user's console (a message on stderr): the program's own words, paths as the
// host names them and the system's reasons, each shown as the console can show it, with every
// control character escaped so that nothing in a name can move the cursor or end the line.
// One file per system: console_line.cpp (POSIX: every byte outside printable ASCII as \xHH, as
// the terminal's character set is unknown), console_line_win32.cpp (UTF-16 to a console, the
// ANSI code page to a pipe or a file).
#pragma once

#include <filesystem>
#include <string_view>

namespace fp {

class ConsoleLine {
 public:
  // The program's bytes (code page 1251).
  ConsoleLine& text(std::string_view bytes);
  // A path as the host names it.
  ConsoleLine& path(const std::filesystem::path& path);
  // A reason the system gave (system_message.h): UTF-8.
  ConsoleLine& reason(std::string_view utf8);
  // The line as it will be written, without its end.
  const std::filesystem::path::string_type& shown() const { return line_; }
  // Writes the line and its end to stderr.
  void write() const;

 private:
  std::filesystem::path::string_type line_;  // UTF-16 on Windows, bytes elsewhere
};

}  // namespace fp
