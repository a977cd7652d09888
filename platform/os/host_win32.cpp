/*
 * Does the start's host work through the wide Windows calls, so that paths never pass through a
 * narrow code page on the normal route. Arguments are split once from the process's command line
 * and kept in two forms, code-page bytes and native paths, under the same index. Failures come
 * back as system message text.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>

#include "platform/os/file_names.h"
#include "platform/os/host.h"
#include "platform/os/system_message.h"

namespace fp {

// Windows names files in UTF-16: the program's bytes are code page 1251 (file_names.h), but a
// path the user gives stays the system's own.

ProgramArguments program_arguments(int argc, char** argv) {
  ProgramArguments arguments;
  int count = 0;
  LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the split fails, the narrow arguments serve for both forms.
  if (wide_args == nullptr) {
    arguments.words.assign(argv, argv + argc);
    arguments.paths.assign(argv, argv + argc);
    return arguments;
  }
  for (int i = 0; i < count; ++i) {
    const std::wstring_view word(wide_args[i]);
    arguments.words.push_back(cp1251_name(std::u16string(word.begin(), word.end())));
    arguments.paths.emplace_back(std::wstring(word));
  }
  // The array and its strings are one block that the caller must free.
  LocalFree(wide_args);
  return arguments;
}

std::filesystem::path environment_path(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));  // ASCII
  // With no buffer the call returns the length including the closing null: a four-character value
  // gives 5, and the second call then returns 4.
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  // Zero means empty or gone; size or more means the value grew between the two calls.
  if (n == 0 || n >= size) return {};
  value.resize(n);
  return std::filesystem::path(value);
}

void set_environment_path(const char* name, const std::filesystem::path& value) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  // The C runtime's copy and the process's block both: either may be read.
  _wputenv_s(wide_name.c_str(), value.c_str());
}

bool change_directory(const std::filesystem::path& path, std::string& why) {
  if (SetCurrentDirectoryW(path.c_str()) != 0) return true;
  // Read at once, before another call can replace the thread's last error.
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

}  // namespace fp
