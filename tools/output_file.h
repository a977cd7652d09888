// Writing the tools' outputs: whole files, and block files around a payload.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fp {

struct WriteOutcome {
  enum class Kind { written, exists, failed };
  Kind kind = Kind::written;
  std::string error;  // failed: why, naming the file
};

// Writes `bytes` to a fresh temporary file beside `path` and renames it into place, so that
// nobody ever sees a half-written file under `path` (nor a build a stale one that looks up to
// date). Without `replace` an existing `path` is left as it is (Kind::exists), decided
// atomically by a hard link where the file system has them. Only a regular file is replaced:
// anything else under `path` (a symlink, a device) fails. The temporary file never stays.
WriteOutcome write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                   bool replace);

// The build tools' form: replaces `path`; prints and returns false on failure.
bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Block file, 0xFE form: magic, LE u32 length, payload.
std::vector<std::uint8_t> block_file_fe(std::span<const std::uint8_t> payload);

// Block file, 0xFD form: magic, 4 bytes the reader skips, LE u16 length, payload (<= 65535).
std::vector<std::uint8_t> block_file_fd(std::span<const std::uint8_t> payload);

}  // namespace fp
