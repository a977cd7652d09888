#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/terminal_encoding.h"
#include "platform/os/file_names.h"

namespace fp {

std::string terminal_codeset() {
  // The console's own code page; without a console (output redirected by a program that has
  // none), the system's ANSI code page.
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = GetACP();
  return std::to_string(code_page);
}

std::optional<std::string> printed_name(std::string_view name) {
  if (name.find('\x98') != std::string_view::npos) return std::nullopt;
  const UINT code_page = static_cast<UINT>(std::strtoul(terminal_codeset().c_str(), nullptr, 10));
  // The table the program opened the file with.
  const std::u16string wide = utf16_name(name);
  if (wide.empty()) return std::string();
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  const int length = static_cast<int>(wide.size());
  // UTF-8 has every character, and takes neither flag nor default-character report.
  const bool utf8 = code_page == CP_UTF8;
  BOOL lost = FALSE;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* lost_report = utf8 ? nullptr : &lost;
  const int size =
      WideCharToMultiByte(code_page, flags, units, length, nullptr, 0, nullptr, lost_report);
  if (size <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(code_page, flags, units, length, out.data(), size, nullptr,
                          lost_report) != size ||
      lost)
    return std::nullopt;
  return out;
}

}  // namespace fp
