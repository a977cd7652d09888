// The page's font converter: a font file the user drops becomes the font image fontpick-make
// makes of it by default (code points U+0020-U+005F, ink 15 on 0, a block file), through the
// same layout and writers. Console fonts and BDF are read here; outline fonts are drawn by the
// page (canvas_glyphs).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "tools/font_image.h"
#include "tools/fontpick_make/bdf_glyphs.h"
#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/image_bytes.h"
#include "tools/fontpick_make/options.h"
#include "tools/fontpick_make/psf_glyphs.h"
#include "tools/page_fonts/canvas_glyphs.h"
#include "tools/psf_font.h"

namespace {

enum Format { kPsf = 0, kBdf = 1, kCanvas = 2 };

// A copy the page frees (free).
char* c_string(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

std::unique_ptr<fp::make::FontGlyphs> open(std::span<const std::uint8_t> bytes, int format,
                                           std::string& error) {
  switch (format) {
    case kPsf: {
      if (!fp::make::is_psf(bytes)) {
        error = "not a console font (PSF1 or PSF2)";
        return nullptr;
      }
      auto font = fp::parse_psf(bytes, error);
      if (!font) {
        error = "a broken console font: " + error;
        return nullptr;
      }
      return fp::make::psf_glyphs(std::move(*font));
    }
    case kBdf:
      return fp::make::bdf_glyphs(bytes, error);
    case kCanvas:
      return fp::make::canvas_glyphs();
    default:
      error = "not a font the page reads";
      return nullptr;
  }
}

}  // namespace

extern "C" {

// Converts the font's bytes (decompressed; none for kCanvas, whose font the page has loaded).
// Returns the image's bytes (malloc'd, *size of them), or nullptr with the reason in *error
// (malloc'd). *missing gets the code points the font has no glyph for, named as fontpick-make
// names them, or nullptr when there are none.
std::uint8_t* fp_page_font_image(const std::uint8_t* bytes, std::size_t length, int format,
                                 std::size_t* size, char** error, char** missing) {
  *size = 0;
  *error = nullptr;
  *missing = nullptr;
  std::string why;
  const auto font = open(std::span(bytes, length), format, why);
  if (!font) {
    *error = c_string(why);
    return nullptr;
  }
  fp::make::Options o;
  for (int i = 0; i < fp::kCellCount; ++i) o.chars.push_back(fp::make::kDefaultFirst + i);
  const fp::make::CellLayout layout = fp::make::lay_out(*font, o.chars);
  const std::string refusal = fp::make::layout_refusal(layout);
  if (!refusal.empty()) {
    *error = c_string(refusal);
    return nullptr;
  }
  std::string lacks;
  for (const char32_t c : layout.missing)
    lacks += (lacks.empty() ? "" : ", ") + fp::make::code_name(c);
  if (!lacks.empty()) *missing = c_string(lacks);
  const std::vector<std::uint8_t> image = fp::make::image_bytes(o, layout);
  auto* out = static_cast<std::uint8_t*>(std::malloc(image.size()));
  if (out == nullptr) {
    *error = c_string("out of memory");
    return nullptr;
  }
  std::memcpy(out, image.data(), image.size());
  *size = image.size();
  return out;
}

}  // extern "C"
