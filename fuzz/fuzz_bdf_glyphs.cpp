// A BDF font's text -> our BDF reader (the page's, and fontpick-make's where FreeType refuses)
// -> the cells fontpick-make lays out of it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/font_glyphs_check.h"
#include "tools/fontpick_make/bdf_glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  const auto font = fp::make::bdf_glyphs(bytes, error);
  fp::fuzz::check_font("a refusal says why", font != nullptr || !error.empty());
  if (font) fp::fuzz::lay_out_every_way(*font, bytes);
  return 0;
}
