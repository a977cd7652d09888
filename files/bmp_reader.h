// BMP decoding over bytes already in memory into an Image (shared by load_block, tests and
// fuzzers). Nothing outside the Image's real buffer is read or written.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image.h"
#include "platform/types.h"

namespace fp {

// palette: null makes the file's colours the screen palette's entries 0..2^bits-1 (under the
// frame lock, all 256 sent to the display); otherwise they are written there.
std::int32_t read_bmp(std::span<const std::uint8_t> file, Image& destination, Palette* palette);

}  // namespace fp
