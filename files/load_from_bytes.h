// What load_block does once a file's bytes are in memory: the first byte picks the reader.
// load_block, the tests and the fuzz targets all go through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/draw/image.h"
#include "platform/types.h"

namespace fp {

inline constexpr std::uint8_t kBmpFirstByte = 'B';

// A block read never needs more than its longest header plus the destination.
inline constexpr std::size_t kLongestBlockHeader = 7;

// Plain memory: a block file is copied in (cut to the destination's size); a BMP cannot be
// carried out (1): a picture has no meaning there. Any other first byte, or none: 3.
std::int32_t load_from_bytes(std::span<const std::uint8_t> file,
                             std::span<std::uint8_t> destination);

// An Image: a block file replaces the buffer from its first byte, a BMP is decoded into it.
std::int32_t load_from_bytes(std::span<const std::uint8_t> file, Image& destination,
                             Palette* palette);

}  // namespace fp
