#include "files/load_block.h"

#include <vector>

#include "files/bmp_reader.h"
#include "files/file_bytes.h"
#include "files/file_source.h"
#include "files/load_from_bytes.h"
#include "platform/frame_hints.h"

namespace fp {

std::int32_t load_block(const std::string& name, std::span<std::uint8_t> destination,
                        Palette* /*palette: only a BMP has one, and plain memory takes none*/) {
  note_file_look(name);
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  // A block read never needs more than its header plus the destination.
  std::vector<std::uint8_t> bytes;
  if (!file.read_up_to(bytes, kLongestBlockHeader + destination.size())) return kResultBadFile;
  return load_from_bytes(bytes, destination);
}

std::int32_t load_block(const std::string& name, Image& destination, Palette* palette) {
  note_file_look(name);
  RegularFile file;
  if (const std::int32_t r = file.open(name); r != kResultOk) return r;
  // The first request holds what a block file needs (a small file comes whole); a BMP then
  // reads only its headers, colour table and the rows that land.
  FileSource source(file, kLongestBlockHeader + destination.size());
  if (source.failed()) return kResultBadFile;
  const std::span<const std::uint8_t> head = source.head();
  if (!head.empty() && head[0] == kBmpFirstByte) return read_bmp(source, destination, palette);
  return load_from_bytes(head, destination, palette);
}

}  // namespace fp
