// The opener on Windows: the same promises as file_bytes.cpp, through the system's own calls.
// The file's handle is kept as a C runtime descriptor, which the class holds either way.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>

#include "files/file_bytes.h"
#include "platform/os/file_names.h"

namespace fp {
namespace {

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Reads up to count bytes at offset, or at the current position when offset is negative.
std::int64_t read_some(int fd, std::uint8_t* out, std::size_t count, std::int64_t offset) {
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, INT_MAX));
  DWORD got = 0;
  OVERLAPPED at{};
  if (offset >= 0) {
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  }
  if (ReadFile(handle_of(fd), out, want, &got, offset >= 0 ? &at : nullptr) != 0) return got;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

// The name as the system is given it, or "" where it names nothing that can be opened (a NUL
// would silently open a shorter name than the one given).
std::string usable_path(const std::string& name) {
  std::string path = name.substr(0, kMaxNameLength);
  if (path.find('\0') != std::string::npos) path.clear();
  return path;
}

std::int64_t ns_of(const FILETIME& t) {
  // 100 ns units since 1601; only comparisons of one file's stamps are made.
  return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) * 100;
}

}  // namespace

std::int32_t stamp_of(const std::string& name, FileStamp& out) {
  const std::string path = usable_path(name);
  if (path.empty()) return 2;
  const std::u16string utf16 = utf16_name(path);
  const std::wstring wide(utf16.begin(), utf16.end());
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) == 0 ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return 2;
  out = {0, 0, (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
         ns_of(data.ftLastWriteTime), ns_of(data.ftCreationTime)};
  return 0;
}

// Not told here: the kept bytes of a preview are then never used, and every frame reads the
// file afresh, as the program's own rule says.
bool RegularFile::on_local_file_system() const {
  return false;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) _close(fd_);
}

std::int32_t RegularFile::open(const std::string& name) {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
  const std::string path = usable_path(name);
  if (path.empty()) return 2;
  const std::u16string utf16 = utf16_name(path);
  const std::wstring wide(utf16.begin(), utf16.end());
  // Device names ("CON", "NUL", "COM1", "fonts/aux.bmp") are resolved by the system to the
  // device itself, whatever directory they seem to lie in: never opened, since opening some
  // devices has effects of its own.
  wchar_t full[MAX_PATH * 2];
  const DWORD full_length = GetFullPathNameW(wide.c_str(), MAX_PATH * 2, full, nullptr);
  if (full_length == 0 || full_length >= MAX_PATH * 2) return 2;
  if (std::wstring_view(full).starts_with(L"\\\\.\\")) return 2;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return 2;
  // Others may go on writing, renaming or deleting it while it is read.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 2;
  // ...and checked again once open, since the name may have been replaced in between.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return 2;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return 2;
  }
  fd_ = fd;
  size_hint_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  stamp_ = {0, 0, size_hint_, ns_of(info.ftLastWriteTime), ns_of(info.ftCreationTime)};
  return 0;
}

std::int64_t RegularFile::read_next(std::uint8_t* out, std::size_t count) {
  return read_some(fd_, out, count, -1);
}

std::int64_t RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (fd_ < 0) return -1;
  if (out.empty()) return 0;
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  // A positioned read moves a synchronous handle's position: put it back for read_up_to.
  LARGE_INTEGER zero{}, position{};
  if (SetFilePointerEx(handle_of(fd_), zero, &position, FILE_CURRENT) == 0) return -1;
  const std::int64_t got =
      read_some(fd_, out.data(), out.size(), static_cast<std::int64_t>(offset));
  SetFilePointerEx(handle_of(fd_), position, nullptr, FILE_BEGIN);
  return got;
}

}  // namespace fp
