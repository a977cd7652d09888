/*
 * Sends file bytes already in memory to a reader by their first byte: 'B' means a BMP, and
 * everything else, empty input included, goes to read_block, whose result is passed on unchanged.
 */
#include "files/load_from_bytes.h"

#include "files/block_reader.h"
#include "files/bmp_reader.h"

namespace fp {

std::int32_t load_from_bytes(std::span<const std::uint8_t> file,
                             std::span<std::uint8_t> destination) {
  // The empty test comes first because file[0] does not exist in an empty span.
  if (!file.empty() && file[0] == kBmpFirstByte) return kResultCannot;
  return read_block(file, destination);
}

std::int32_t load_from_bytes(std::span<const std::uint8_t> file, Image& destination,
                             Palette* palette) {
  if (!file.empty() && file[0] == kBmpFirstByte) return read_bmp(file, destination, palette);
  return read_block(file, destination.bytes());
}

}  // namespace fp
