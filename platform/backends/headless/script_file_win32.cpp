/*
 * Opens the script through the Win32 API, refuses what is not a file on disk, and leaves the size
 * limit and buffering to read_script_bytes.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/backends/headless/script_file.h"

namespace fp {

std::optional<std::string> read_script_file(const std::filesystem::path& path, std::string& text) {
  // Sharing for write lets the script be read while another program holds it open for writing.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot be read";
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return "is not a regular file";
  }
  // Only sizes the first buffer; the limit is checked against the bytes that are read.
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const auto why = read_script_bytes(
      size,
      [file](char* out, std::size_t count) -> std::int64_t {
        DWORD n = 0;
        // ReadFile takes a 32-bit count, so a request is capped at 1 GiB; a shorter read is fine,
        // as the caller asks again until it gets 0.
        if (ReadFile(file, out, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &n,
                     nullptr) == 0)
          return -1;
        return n;
      },
      text);
  CloseHandle(file);
  return why;
}

}  // namespace fp
