#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace fp {

namespace {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// A name beside `base` in `directory` that the dialog never lists: a leading dot makes it
// hidden, and the listing passes no hidden file.
std::string hidden_name(const std::string& directory, const std::string& base, int attempt) {
  return directory + "/." + base + "." + std::to_string(::getpid()) + "-" +
         std::to_string(attempt) + ".tmp";
}

// The file written under a hidden temporary name, then renamed (or linked) into place.
WriteOutcome write_through_named_file(const std::string& path, const std::string& directory,
                                      const std::string& base, std::span<const std::uint8_t> bytes,
                                      bool replace) {
  WriteOutcome outcome;
  const auto fail = [&](const std::string& why) {
    outcome.kind = WriteOutcome::Kind::failed;
    outcome.error = "cannot write " + path + ": " + why;
    return outcome;
  };
  std::string tmp = directory + "/." + base + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) {
    // Most often the directory's fault, not the file's: /proc holds no new files.
    return fail("no new file can be made in " + directory + " to write it through (" +
                std::strerror(errno) + ")");
  }
  // mkstemp makes the file private; the output gets the mode a plain creation would give it.
  const mode_t mask = umask(0);
  umask(mask);
  int error = 0;
  if (fchmod(fd, 0666 & ~mask) != 0 || !write_all(fd, bytes)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(tmp.c_str());
    return fail(std::strerror(error));
  }
  if (replace) {
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
      error = errno;
      unlink(tmp.c_str());
      return fail(std::strerror(error));
    }
    return outcome;
  }
  if (link(tmp.c_str(), path.c_str()) == 0) {
    unlink(tmp.c_str());
    return outcome;
  }
  error = errno;
  // Without hard links (some file systems refuse them): check, then rename, where only a
  // writer racing us in between could be replaced.
  struct stat st {};
  const bool exists = error == EEXIST || lstat(path.c_str(), &st) == 0;
  if (!exists && errno == ENOENT && std::rename(tmp.c_str(), path.c_str()) == 0) return outcome;
  if (!exists) error = errno;
  unlink(tmp.c_str());
  if (exists) {
    outcome.kind = WriteOutcome::Kind::exists;
    return outcome;
  }
  return fail(std::strerror(error));
}

}  // namespace

WriteOutcome write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                   bool replace) {
  WriteOutcome outcome;
  const auto fail = [&](const std::string& why) {
    outcome.kind = WriteOutcome::Kind::failed;
    outcome.error = "cannot write " + path + ": " + why;
    return outcome;
  };
  // A rename would put the file in place of a symlink, a device or a FIFO (/dev/stdout, say),
  // not write through it.
  if (struct stat st{}; lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (!replace) {
      outcome.kind = WriteOutcome::Kind::exists;
      return outcome;
    }
    return fail("not a regular file, which is all that is replaced");
  }
  // Beside the target, so that the link or rename stays within one file system.
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  int error = 0;
  // Unnamed until complete, where the file system can: a write cut short leaves nothing.
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (!write_all(fd, bytes)) error = errno;
    if (error != 0) {
      ::close(fd);
      return fail(std::strerror(error));
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const auto link_as = [&](const std::string& name) {
      return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
    };
    error = link_as(path);
    if (error == 0 || (error == EEXIST && !replace)) {
      ::close(fd);
      if (error == EEXIST) outcome.kind = WriteOutcome::Kind::exists;
      return outcome;
    }
    if (error == EEXIST) {
      // Replacing: a name of its own first, then the rename, which replaces atomically.
      for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = hidden_name(directory, base, attempt);
        error = link_as(hidden);
        if (error == EEXIST) continue;
        if (error != 0) break;
        if (std::rename(hidden.c_str(), path.c_str()) != 0) {
          error = errno;
          unlink(hidden.c_str());
        }
        ::close(fd);
        return error == 0 ? outcome : fail(std::strerror(error));
      }
    }
    ::close(fd);
    // Without /proc, or a file system that links no unnamed file: through a named one.
  }
  return write_through_named_file(path, directory, base, bytes, replace);
}

bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  const WriteOutcome outcome = write_file_atomically(path, bytes, true);
  if (outcome.kind == WriteOutcome::Kind::written) return true;
  std::fprintf(stderr, "%s\n", outcome.error.c_str());
  return false;
}

std::vector<std::uint8_t> block_file_fe(std::span<const std::uint8_t> payload) {
  if (payload.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("payload too long for a 0xFE block file");
  const auto n = static_cast<std::uint32_t>(payload.size());
  std::vector<std::uint8_t> out = {
      0xFE, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
      static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<std::uint8_t> block_file_fd(std::span<const std::uint8_t> payload) {
  if (payload.size() > std::numeric_limits<std::uint16_t>::max())
    throw std::length_error("payload too long for a 0xFD block file");
  const auto n = static_cast<std::uint16_t>(payload.size());
  std::vector<std::uint8_t> out = {
      0xFD, 0, 0, 0, 0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace fp
