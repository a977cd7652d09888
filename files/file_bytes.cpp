#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/vfs.h>

#include "platform/os/watched_file_system.h"
#endif

namespace fp {

namespace {

// The name as open uses it, or "" where it names nothing that can be opened.
std::string usable_path(const std::string& name) {
  std::string path = name.substr(0, kMaxNameLength);
  // A NUL would silently open a shorter name than the one given.
  if (path.find('\0') != std::string::npos) path.clear();
  return path;
}

FileStamp stamp_from(const struct stat& st) {
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNsPerSecond + st.st_ctim.tv_nsec};
}

}  // namespace

std::int32_t stamp_of(const std::string& name, FileStamp& out) {
  const std::string path = usable_path(name);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  out = stamp_from(st);
  return 0;
}

bool RegularFile::on_local_file_system() const {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  struct statfs fs {};
  return fd_ >= 0 && ::fstatfs(fd_, &fs) == 0 &&
         kernel_sees_every_change(static_cast<unsigned long>(fs.f_type));
#elif defined(__EMSCRIPTEN__)
  // The page's files live in its own memory, and each write there stamps the file.
  return fd_ >= 0;
#else
  return false;
#endif
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int32_t RegularFile::open(const std::string& name) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  const std::string path = usable_path(name);
  if (path.empty()) return 2;

  // Look before opening, so that no device or FIFO is ever opened (opening some devices has
  // effects of its own)...
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  // ...and check the opened file again, since the name may have been replaced in between.
  // O_NONBLOCK keeps a FIFO swapped in meanwhile from blocking the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 2;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 2;
  }
  fd_ = fd;
  size_hint_ = static_cast<std::uint64_t>(st.st_size);
  stamp_ = stamp_from(st);
  return 0;
}

std::int64_t RegularFile::read_next(std::uint8_t* out, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd_, out, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::int64_t RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (fd_ < 0) return -1;
  if (out.empty()) return 0;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  for (;;) {
    const ssize_t got = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace fp
