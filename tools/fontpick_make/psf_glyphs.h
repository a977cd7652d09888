// A console font's glyphs as fontpick-make lays them out: PSF1 and PSF2, through our reader.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "tools/fontpick_make/font_glyphs.h"
#include "tools/psf_font.h"

namespace fp::make {

// The bytes (decompressed) start like a PSF1 or PSF2 file.
bool is_psf(std::span<const std::uint8_t> bytes);

std::unique_ptr<FontGlyphs> psf_glyphs(PsfFont font);

}  // namespace fp::make
