#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/magic.h>
#include <sys/vfs.h>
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
  if (fd_ < 0 || ::fstatfs(fd_, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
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

bool RegularFile::read_up_to(std::vector<std::uint8_t>& out, std::size_t max_total) {
  if (fd_ < 0) return false;
  if (out.size() >= max_total) return true;
  // One request for what fstat promised, cut to the limit: the file is taken at that size, and
  // a regular file gives fewer bytes only at its end, so no second request is needed to see
  // the end. A file that reports no size (as /proc files do) is read until a read returns
  // nothing.
  const std::size_t have = out.size();
  const std::uint64_t promised = size_hint_ > have ? size_hint_ - have : 0;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(max_total - have, promised));
  if (want == 0) want = std::min<std::size_t>(max_total - have, 4096);
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + want);
    const ssize_t got = ::read(fd_, out.data() + at, want);
    if (got < 0 && errno == EINTR) {
      out.resize(at);
      continue;
    }
    if (got <= 0) {
      out.resize(at);
      return got == 0;
    }
    out.resize(at + static_cast<std::size_t>(got));
    if (out.size() >= max_total) return true;
    if (size_hint_ > 0 && (static_cast<std::size_t>(got) < want || out.size() >= size_hint_))
      return true;
    want = std::min<std::size_t>(max_total - out.size(), 64 * 1024);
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

std::int32_t read_file_bytes(const std::string& name, std::size_t max_bytes,
                             std::vector<std::uint8_t>& out) {
  out.clear();
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != 0) return r;
  return file.read_up_to(out, max_bytes) ? 0 : 3;
}

}  // namespace fp
