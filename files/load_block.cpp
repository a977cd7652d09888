#include "files/load_block.h"

#include <vector>

#include "files/file_bytes.h"
#include "files/load_from_bytes.h"

namespace fp {

namespace {

// A BMP is read whole, up to this many bytes; a longer file is taken as ending here (its
// later rows then count as missing). Far beyond any font image, small enough to read per frame.
constexpr std::size_t kMaxBmpBytes = std::size_t{64} << 20;

// Opens name and reads the bytes a load into a destination of destination_size bytes needs:
// header + destination for a block file, the whole file (up to kMaxBmpBytes) for a BMP when
// whole_bmp is set. Result 0, 2 or 3.
std::int32_t read_for_load(const std::string& name, std::size_t destination_size, bool whole_bmp,
                           std::vector<std::uint8_t>& bytes) {
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  if (!file.read_up_to(bytes, kLongestBlockHeader + destination_size)) return kResultBadFile;
  if (whole_bmp && !bytes.empty() && bytes[0] == kBmpFirstByte &&
      !file.read_up_to(bytes, kMaxBmpBytes))
    return kResultBadFile;
  return kResultOk;
}

}  // namespace

std::int32_t load_block(const std::string& name, std::span<std::uint8_t> destination,
                        Palette* /*palette: only a BMP has one, and plain memory takes none*/) {
  std::vector<std::uint8_t> bytes;
  if (const std::int32_t r = read_for_load(name, destination.size(), false, bytes); r != 0)
    return r;
  return load_from_bytes(bytes, destination);
}

std::int32_t load_block(const std::string& name, Image& destination, Palette* palette) {
  std::vector<std::uint8_t> bytes;
  if (const std::int32_t r = read_for_load(name, destination.size(), true, bytes); r != 0) return r;
  return load_from_bytes(bytes, destination, palette);
}

}  // namespace fp
