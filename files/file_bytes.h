// The thin opener under load_block: reads regular files only, never blocks on a FIFO or
// device, and never reads more than it is asked to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fp {

// The longest name load_block uses; longer names are cut to their first kMaxNameLength bytes.
inline constexpr std::size_t kMaxNameLength = 259;

// What stat says of a file that changes whenever the file is replaced or written: which file it
// is, its size, its modification and status-change times (nanoseconds since the epoch).
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file the name gives, under the same rules as RegularFile::open:
// result 0, or 2 (and out untouched) where open would give 2 before opening anything.
std::int32_t stamp_of(const std::string& name, FileStamp& out);

// One open regular file, read in bounded steps, closed when it goes away.
class RegularFile {
 public:
  RegularFile() = default;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // At most the first kMaxNameLength bytes of name are used; "/" separates directories, and a
  // relative name starts in the working directory. Result 0, or 2 when the name is empty or
  // holds a NUL byte, names no regular file (directory, FIFO, device, dangling or looping
  // symlink, a name too long for the file system) or cannot be opened. Never blocks.
  std::int32_t open(const std::string& name);

  // Appends the file's next bytes to out until out holds max_total bytes or the file ends.
  // false on a read error (out then holds what was read before it).
  bool read_up_to(std::vector<std::uint8_t>& out, std::size_t max_total);

  // Reads up to out.size() bytes from offset into out, without moving the read position, in
  // one request: a regular file returns fewer bytes only where it ends. The count read, or
  // -1 on a read error.
  std::int64_t read_at(std::uint64_t offset, std::span<std::uint8_t> out);

  // The size fstat saw when the file was opened.
  std::uint64_t size_hint() const { return size_hint_; }
  // What fstat saw when the file was opened.
  const FileStamp& stamp() const { return stamp_; }
  // Whether the file lies on a local disk or in memory, where stat always tells a write at
  // once (a network file system may answer stat from a cache of its own).
  bool on_local_file_system() const;

 private:
  // The system's own read at the current position: the count read, 0 at the end, -1 on an
  // error (interrupted reads are tried again). One form per system.
  std::int64_t read_next(std::uint8_t* out, std::size_t count);

  int fd_ = -1;
  std::uint64_t size_hint_ = 0;  // the size fstat saw; the file may change while it is read
  FileStamp stamp_;
};

// Opens name as RegularFile::open does and reads up to max_bytes of it into out (replacing its
// contents). Result 0, 2 as for open, or 3 on a read error.
std::int32_t read_file_bytes(const std::string& name, std::size_t max_bytes,
                             std::vector<std::uint8_t>& out);

}  // namespace fp
