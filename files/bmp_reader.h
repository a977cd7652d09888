// BMP decoding into an Image, from a file read by offset (load_block) or from bytes already in
// memory (tests and fuzzers). Nothing outside the Image's real buffer is read or written, and
// what a load reads is bounded whatever the file's size: the headers, the colour table and the
// rows that land, or for run-length data at most twice kMaxRunLengthBytes.
#pragma once

#include <cstdint>
#include <span>

#include "files/byte_source.h"
#include "platform/draw/image.h"
#include "platform/types.h"

namespace fp {

// Run-length data is decoded in order from its start at every load, so its length is bounded:
// data that has not reached its end-of-picture mark (or its last row) within this many bytes
// is refused whole, result 3, no row written and the palette untouched. A 512-pixel picture
// takes at most 516 bytes a row even stored as literals, so about 500 rows of one fit. A file
// that ends earlier is cut as the format says: the rows decoded stay.
inline constexpr std::uint64_t kMaxRunLengthBytes = 256 * 1024;

// palette: null makes the file's colours the screen palette's entries 0..2^bits-1 (under the
// frame lock, all 256 sent to the display); otherwise they are written there.
std::int32_t read_bmp(ByteSource& file, Image& destination, Palette* palette);
std::int32_t read_bmp(std::span<const std::uint8_t> file, Image& destination, Palette* palette);

}  // namespace fp
