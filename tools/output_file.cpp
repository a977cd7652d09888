#include "tools/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace fp {

namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

WriteOutcome write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                   bool replace) {
  WriteOutcome outcome;
  const auto fail = [&](const std::string& what, const std::string& name, int error) {
    outcome.kind = WriteOutcome::Kind::failed;
    outcome.error = failure(what, name, error);
    return outcome;
  };
  // A rename would put the file in place of a symlink, a device or a FIFO (/dev/stdout, say),
  // not write through it.
  if (struct stat st{}; lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (!replace) {
      outcome.kind = WriteOutcome::Kind::exists;
      return outcome;
    }
    outcome.kind = WriteOutcome::Kind::failed;
    outcome.error = "cannot write " + path + ": not a regular file, which is all that is replaced";
    return outcome;
  }
  // Beside the target, so that the rename stays within one file system.
  std::string tmp = path + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return fail("cannot write", path, errno);
  // mkstemp makes the file private; the output gets the mode a plain creation would give it.
  const mode_t mask = umask(0);
  umask(mask);
  int error = 0;
  if (fchmod(fd, 0666 & ~mask) != 0 || !write_all(fd, bytes)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(tmp.c_str());
    return fail("cannot write", path, error);
  }
  if (replace) {
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
      error = errno;
      unlink(tmp.c_str());
      return fail("cannot write", path, error);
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
  return fail("cannot write", path, error);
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
