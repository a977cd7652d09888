#include "platform/backends/headless/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/backends/headless/headless_script.h"

namespace fp {

std::optional<std::string> read_script_file(const char* path, std::string& text) {
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be read";
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return "is not a regular file";
  }
  // Sized to the file, one byte more to see its end at once; a file that grows while it is
  // read gets more room, up to one byte more than allowed, which tells it is too large.
  constexpr std::size_t kReadLimit = kMaxScriptBytes + 1;
  const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string buffer(std::min(size, kMaxScriptBytes) + 1, '\0');
  std::size_t got = 0;
  bool failed = false;
  while (true) {
    if (got == buffer.size()) {
      if (buffer.size() >= kReadLimit) break;
      buffer.resize(std::min(kReadLimit, 2 * buffer.size()));
    }
    const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (failed) return "cannot be read";
  if (got > kMaxScriptBytes) return "is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
  buffer.resize(got);
  text = std::move(buffer);
  return std::nullopt;
}

}  // namespace fp
