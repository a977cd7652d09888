#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/os/console_line.h"
#include "platform/os/file_names.h"

namespace fp {
namespace {

// Appends the text with each control character (C0, DEL, C1) as \xHH and each lone surrogate,
// which no code page can show, as \uHHHH.
void append_shown(std::wstring& line, std::wstring_view text) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      line += c;
      line += text[++i];
    } else if (high || low) {
      line += L"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) line += kHex[(c >> shift) & 15];
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      line += L"\\x";
      line += kHex[(c >> 4) & 15];
      line += kHex[c & 15];
    } else {
      line += c;
    }
  }
}

}  // namespace

ConsoleLine& ConsoleLine::text(std::string_view bytes) {
  const std::u16string wide = utf16_name(bytes);
  append_shown(line_, std::wstring(wide.begin(), wide.end()));
  return *this;
}

ConsoleLine& ConsoleLine::path(const std::filesystem::path& path) {
  append_shown(line_, path.native());
  return *this;
}

ConsoleLine& ConsoleLine::reason(std::string_view utf8) {
  const int length = static_cast<int>(utf8.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
  append_shown(line_, wide);
  return *this;
}

// A console takes UTF-16 whatever its code page; a pipe or a file gets the ANSI code page,
// which is what the system's own programs write there, a character it lacks as '?'.
void ConsoleLine::write() const {
  std::fflush(stderr);
  const std::wstring line = line_ + L"\n";
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
    DWORD written = 0;
    WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  // UTF-8 as the ANSI code page (a system set so) has every character and takes neither the
  // flag nor a default character.
  const UINT code_page = GetACP();
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* lost = code_page == CP_UTF8 ? nullptr : "?";
  const int length = static_cast<int>(line.size());
  const int size =
      WideCharToMultiByte(code_page, flags, line.data(), length, nullptr, 0, lost, nullptr);
  if (size <= 0) return;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, line.data(), length, bytes.data(), size, lost, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace fp
