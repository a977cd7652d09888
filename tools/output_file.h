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

// Writes `bytes` to a file of no name (O_TMPFILE) in the directory of `path` and links it in
// under `path` once complete, so that nobody ever sees a half-written file under `path` (nor a
// build a stale one that looks up to date), and a write cut short, even by SIGKILL, leaves
// nothing. Replacing goes through a hidden name (a leading dot, which the dialog never lists)
// and a rename; so does everything where the file system has no unnamed files. Without
// `replace` an existing `path` is left as it is (Kind::exists), decided atomically by the
// link. Only a regular file is replaced: anything else under `path` (a symlink, a device)
// fails.
WriteOutcome write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                   bool replace);

// The build tools' form: replaces `path`; prints and returns false on failure.
bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Block file, 0xFE form: magic, LE u32 length, payload.
std::vector<std::uint8_t> block_file_fe(std::span<const std::uint8_t> payload);

// Block file, 0xFD form: magic, 4 bytes the reader skips, LE u16 length, payload (<= 65535).
std::vector<std::uint8_t> block_file_fd(std::span<const std::uint8_t> payload);

}  // namespace fp
