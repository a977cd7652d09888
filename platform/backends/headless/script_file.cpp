/*
 * Opens the script through POSIX calls, refuses what is not a regular file, and leaves the size
 * limit and buffering to read_script_bytes.
 */
#include "platform/backends/headless/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fp {

std::optional<std::string> read_script_file(const std::filesystem::path& path, std::string& text) {
  // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before the check below
  // could refuse it.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be read";
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return "is not a regular file";
  }
  const auto why = read_script_bytes(
      st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0,
      [fd](char* out, std::size_t count) -> std::int64_t {
        for (;;) {
          const ssize_t n = read(fd, out, count);
          // A signal that interrupts the read is no failure: try again.
          if (n < 0 && errno == EINTR) continue;
          return n;
        }
      },
      text);
  close(fd);
  return why;
}

}  // namespace fp
