#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fp {

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int32_t RegularFile::open(const std::string& name) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  const std::string path = name.substr(0, kMaxNameLength);
  // A NUL would silently open a shorter name than the one given.
  if (path.empty() || path.find('\0') != std::string::npos) return 2;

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
  return 0;
}

bool RegularFile::read_up_to(std::vector<std::uint8_t>& out, std::size_t max_total) {
  if (fd_ < 0) return false;
  constexpr std::size_t kStep = 64 * 1024;
  while (out.size() < max_total) {
    const std::size_t have = out.size();
    // Ask for what fstat promised (one byte more, to see the end), at least a step: a huge
    // limit on a small file allocates little, and a large file is read in one request.
    const std::uint64_t promised = size_hint_ > have ? size_hint_ - have + 1 : 1;
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(max_total - have, std::max<std::uint64_t>(promised, kStep)));
    out.resize(have + want);
    const ssize_t got = ::read(fd_, out.data() + have, want);
    if (got < 0 && errno == EINTR) {
      out.resize(have);
      continue;
    }
    if (got <= 0) {
      out.resize(have);
      return got == 0;
    }
    out.resize(have + static_cast<std::size_t>(got));
  }
  return true;
}

std::int32_t read_file_bytes(const std::string& name, std::size_t max_bytes,
                             std::vector<std::uint8_t>& out) {
  out.clear();
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != 0) return r;
  return file.read_up_to(out, max_bytes) ? 0 : 3;
}

}  // namespace fp
