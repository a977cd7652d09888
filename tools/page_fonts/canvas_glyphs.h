// An outline font the page has loaded (the browser's FontFace) as fontpick-make lays it out:
// each glyph drawn by the page on a canvas at the size asked for, and thresholded to ink.
#pragma once

#include <memory>

#include "tools/fontpick_make/font_glyphs.h"

namespace fp::make {

std::unique_ptr<FontGlyphs> canvas_glyphs();

}  // namespace fp::make
