#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/file_names.h"
#include "platform/os/host.h"

namespace fp {
namespace {

std::wstring wide(const std::string& cp1251) {
  const std::u16string name = utf16_name(cp1251);
  return std::wstring(name.begin(), name.end());
}

// The system's message for an error code, in one line.
std::string system_message(DWORD code) {
  char text[256] = {};
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

// Windows names files in UTF-16: the program's bytes are code page 1251 (file_names.h).

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide_args == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view word(wide_args[i]);
    words.push_back(cp1251_name(std::u16string(word.begin(), word.end())));
  }
  LocalFree(wide_args);
  return words;
}

std::filesystem::path host_path(const std::string& name) {
  return std::filesystem::path(wide(name));
}

std::string host_path_bytes(const std::filesystem::path& path) {
  const std::wstring& name = path.native();
  return cp1251_name(std::u16string(name.begin(), name.end()));
}

bool change_directory(const std::string& name, std::string& why) {
  if (SetCurrentDirectoryW(wide(name).c_str()) != 0) return true;
  why = system_message(GetLastError());
  return false;
}

std::string write_refusal(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return system_message(ERROR_DIRECTORY);
    if (attributes & FILE_ATTRIBUTE_READONLY) return system_message(ERROR_ACCESS_DENIED);
    return "";
  }
  const DWORD parent = GetFileAttributesW(path.parent_path().c_str());
  if (parent == INVALID_FILE_ATTRIBUTES || (parent & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return system_message(ERROR_PATH_NOT_FOUND);
  return "";
}

void set_environment(const char* name, const std::string& value) {
  _putenv_s(name, value.c_str());
}

}  // namespace fp
