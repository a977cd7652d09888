// What RegularFile reads the same way on every system, through its system's read_next.
#include <algorithm>

#include "files/file_bytes.h"

namespace fp {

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
    const std::int64_t got = read_next(out.data() + at, want);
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

std::int32_t read_file_bytes(const std::string& name, std::size_t max_bytes,
                             std::vector<std::uint8_t>& out) {
  out.clear();
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != 0) return r;
  return file.read_up_to(out, max_bytes) ? 0 : 3;
}

}  // namespace fp
