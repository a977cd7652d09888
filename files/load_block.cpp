#include "files/load_block.h"

#include <vector>

#include "files/block_reader.h"
#include "files/bmp_reader.h"
#include "files/file_bytes.h"

namespace fp {

namespace {

// A block read never needs more than its longest header plus the destination.
constexpr std::size_t kLongestBlockHeader = 7;
// A BMP is read whole, up to this many bytes; a longer file is taken as ending here (its
// later rows then count as missing). Far beyond any font image, small enough to read per frame.
constexpr std::size_t kMaxBmpBytes = std::size_t{64} << 20;

constexpr std::uint8_t kBmpFirstByte = 'B';

}  // namespace

std::int32_t load_block(const std::string& name, std::span<std::uint8_t> destination,
                        Palette* /*palette: only a BMP has one, and plain memory takes none*/) {
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  std::vector<std::uint8_t> bytes;
  if (!file.read_up_to(bytes, kLongestBlockHeader + destination.size())) return kResultBadFile;
  if (bytes.empty()) return kResultBadFile;
  // A picture has no meaning as plain memory: nothing is read into it.
  if (bytes[0] == kBmpFirstByte) return kResultCannot;
  return read_block(bytes, destination);
}

std::int32_t load_block(const std::string& name, Image& destination, Palette* palette) {
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  std::vector<std::uint8_t> bytes;
  if (!file.read_up_to(bytes, kLongestBlockHeader + destination.size())) return kResultBadFile;
  if (bytes.empty()) return kResultBadFile;
  if (bytes[0] != kBmpFirstByte) return read_block(bytes, destination.bytes());
  if (!file.read_up_to(bytes, kMaxBmpBytes)) return kResultBadFile;
  return read_bmp(bytes, destination, palette);
}

}  // namespace fp
