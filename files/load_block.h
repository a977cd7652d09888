// load_block: reads a block file (0xFE / 0xFD header + payload) or a BMP ("B") into plain
// memory or an Image. Result 0 ok, 1 cannot be carried out, 2 cannot open, 3 bad file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/draw/image.h"
#include "platform/types.h"

namespace fp {

// Plain memory (the GlyphTable): the payload is copied from the destination's first byte, cut
// to the destination's size. A BMP into plain memory is result 1.
std::int32_t load_block(const std::string& name, std::span<std::uint8_t> destination,
                        Palette* palette = nullptr);

// An Image: a block payload replaces the buffer from its first byte (header included), cut to
// the buffer's real size; a BMP is decoded into it. With no palette buffer a BMP's colours
// become the screen palette's first entries; with one, they go there instead.
std::int32_t load_block(const std::string& name, Image& destination, Palette* palette = nullptr);

}  // namespace fp
