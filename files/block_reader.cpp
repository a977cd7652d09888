#include "files/block_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/types.h"

namespace fp {

namespace {

struct BlockHeader {
  std::uint64_t length = 0;
  std::size_t payload_offset = 0;
};

// false when the file is empty, has another first byte, or ends inside its header.
bool parse_header(std::span<const std::uint8_t> file, BlockHeader& out) {
  if (file.empty()) return false;
  if (file[0] == kBlockMagicLong) {
    if (file.size() < 5) return false;
    out.length = std::uint64_t{file[1]} | std::uint64_t{file[2]} << 8 |
                 std::uint64_t{file[3]} << 16 | std::uint64_t{file[4]} << 24;
    out.payload_offset = 5;
    return true;
  }
  if (file[0] == kBlockMagicShort) {
    if (file.size() < 7) return false;
    out.length = std::uint64_t{file[5]} | std::uint64_t{file[6]} << 8;
    out.payload_offset = 7;
    return true;
  }
  return false;
}

}  // namespace

std::int32_t read_block(std::span<const std::uint8_t> file, std::span<std::uint8_t> destination) {
  BlockHeader header;
  if (!parse_header(file, header)) return kResultBadFile;
  // Length 0 asks for nothing and gets nothing: an unreadable file.
  if (header.length == 0) return kResultBadFile;
  const std::uint64_t present = file.size() - header.payload_offset;
  const std::size_t count = static_cast<std::size_t>(
      std::min({header.length, present, std::uint64_t{destination.size()}}));
  if (count > 0) std::memcpy(destination.data(), file.data() + header.payload_offset, count);
  return kResultOk;
}

}  // namespace fp
