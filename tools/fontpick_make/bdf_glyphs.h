// A BDF font's glyphs as fontpick-make lays them out, through our own reader: the page has no
// FreeType, and reads the same glyphs, baseline and line the program reads through FreeType.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/fontpick_make/font_glyphs.h"

namespace fp::make {

// nullptr with `error` set (one phrase) when the bytes are no BDF font we read. The glyphs are
// read from `bytes`, which the caller keeps for as long as they are used.
std::unique_ptr<FontGlyphs> bdf_glyphs(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace fp::make
