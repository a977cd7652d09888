// A console font's bytes -> the PSF reader -> the cells fontpick-make lays out of them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/font_glyphs_check.h"
#include "tools/fontpick_make/psf_glyphs.h"
#include "tools/psf_font.h"

// Each input is parsed, the parsed font is checked against the input's size, and its glyphs are
// then laid out; a refused input ends after the first check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  auto font = fp::parse_psf(bytes, error);
  fp::fuzz::check_font("a refusal says why", font.has_value() || !error.empty());
  if (!font) return 0;
  fp::fuzz::check_font("the glyphs lie inside the file",
                       font->glyph_bytes.size() == font->glyph_count * font->bytes_per_glyph() &&
                           font->glyph_bytes.size() <= size);
  // The size checks above have to come first, because the font is moved from here.
  const auto glyphs = fp::make::psf_glyphs(std::move(*font));
  fp::fuzz::lay_out_every_way(*glyphs, bytes);
  return 0;
}
