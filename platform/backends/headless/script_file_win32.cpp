#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/backends/headless/headless_script.h"
#include "platform/backends/headless/script_file.h"
#include "platform/file_names.h"

namespace fp {

std::optional<std::string> read_script_file(const char* path, std::string& text) {
  const std::u16string utf16 = utf16_name(path);
  const std::wstring wide(utf16.begin(), utf16.end());
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot be read";
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return "is not a regular file";
  }
  // Sized to the file, one byte more to see its end at once; a file that grows while it is
  // read gets more room, up to one byte more than allowed, which tells it is too large.
  constexpr std::size_t kReadLimit = kMaxScriptBytes + 1;
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxScriptBytes)) + 1,
                     '\0');
  std::size_t got = 0;
  bool failed = false;
  while (true) {
    if (got == buffer.size()) {
      if (buffer.size() >= kReadLimit) break;
      buffer.resize(std::min(kReadLimit, 2 * buffer.size()));
    }
    DWORD n = 0;
    if (ReadFile(file, buffer.data() + got, static_cast<DWORD>(buffer.size() - got), &n, nullptr) ==
        0) {
      failed = true;
      break;
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(file);
  if (failed) return "cannot be read";
  if (got > kMaxScriptBytes) return "is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
  buffer.resize(got);
  text = std::move(buffer);
  return std::nullopt;
}

}  // namespace fp
