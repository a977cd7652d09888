#include <windows.h>

#include <string>

#include "platform/os/system_message.h"

namespace fp {

// In the user's language (language 0): a Russian Windows says it in Russian, which the console
// line then writes as the console shows it.
std::string system_message(unsigned long code) {
  wchar_t text[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
  std::wstring message(text, n);
  // One line: the system ends its messages with a full stop and a line break.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  for (wchar_t& c : message)
    if (c == L'\r' || c == L'\n') c = L' ';
  if (message.empty()) return "error " + std::to_string(code);
  const int length = static_cast<int>(message.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, message.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "error " + std::to_string(code);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, message.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace fp
