// fontpick-make: a font image for fontpick from a font file.
//   fontpick-make FONT [-o OUT] [--bmp 1|4|8] [--first CODE | --chars TEXT] [--colours FG,BG]
//                 [--force]
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printable.h"
#include "tools/font_image.h"
#include "tools/fontpick_make/cell_layout.h"
#include "tools/fontpick_make/font_glyphs.h"
#include "tools/fontpick_make/options.h"
#include "tools/output_file.h"

#ifndef FONTPICK_VERSION
#define FONTPICK_VERSION "unknown"
#endif

namespace {

using fp::make::Options;

constexpr int kCannot = 1;
constexpr int kUsage = 2;

std::string code_name(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  std::string name = text;
  if (c > 0x20 && c < 0x7F) name += std::string(" '") + static_cast<char>(c) + "'";
  return name;
}

// The row-0 header holds codes as bytes: only for the run of 64 consecutive codes up to 0xFF.
bool header_fits(const std::vector<char32_t>& chars) {
  if (chars.size() != static_cast<std::size_t>(fp::kCellCount) || chars.back() > 0xFF) return false;
  for (std::size_t i = 1; i < chars.size(); ++i)
    if (chars[i] != chars[0] + i) return false;
  return true;
}

std::vector<std::uint8_t> encode(const Options& o, const fp::make::CellLayout& layout) {
  const bool one_bit = o.bmp_bits == 1;
  fp::FontPicture picture;
  // 1- and 4-bit pixels cannot hold the header's bytes: row 0 stays colour 0 there.
  if ((o.bmp_bits == 0 || o.bmp_bits == 8) && header_fits(o.chars))
    fp::put_header_row(picture, static_cast<std::uint8_t>(o.chars.front()),
                       static_cast<std::uint8_t>(o.chars.back()));
  std::array<std::uint8_t, fp::kCellSize> blank{};
  for (int cell = 0; cell < fp::kCellCount; ++cell) {
    const auto& rows = static_cast<std::size_t>(cell) < layout.cells.size()
                           ? layout.cells[static_cast<std::size_t>(cell)]
                           : blank;
    // A 1-bit picture holds 0 and 1; its two table entries carry the colours instead.
    fp::put_cell(picture, cell, rows, one_bit ? 1 : o.ink, one_bit ? 0 : o.paper);
  }
  const std::vector<fp::Rgb8> palette = fp::default_palette_rgb();
  switch (o.bmp_bits) {
    case 1: {
      const std::vector<fp::Rgb8> two = {palette[o.paper], palette[o.ink]};
      return fp::bmp_file(picture, 1, two);
    }
    case 4:
      return fp::bmp_file(picture, 4, std::span(palette).first(16));
    case 8:
      return fp::bmp_file(picture, 8, palette);
    default:
      return fp::block_file_fe(fp::image_payload(picture));
  }
}

int make(const Options& o) {
  const std::string font_name = fp::printable(o.font);
  const std::string out_name = fp::printable(o.out);
  struct stat st {};
  if (lstat(o.out.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "fontpick-make: %s exists and is not a regular file: not replaced\n",
                 out_name.c_str());
    return kCannot;
  }
  if (!o.force && lstat(o.out.c_str(), &st) == 0) {
    std::fprintf(stderr, "fontpick-make: %s exists (--force replaces it)\n", out_name.c_str());
    return kCannot;
  }
  std::string error;
  const auto font = fp::make::open_font(o.font, error);
  if (!font) {
    std::fprintf(stderr, "fontpick-make: %s %s\n", font_name.c_str(), error.c_str());
    return kCannot;
  }
  const fp::make::CellLayout layout = fp::make::lay_out(*font, o.chars);
  if (layout.too_wide) {
    std::fprintf(stderr, "fontpick-make: %s: the glyph of %s is %d pixels wide; a cell holds %d\n",
                 font_name.c_str(), code_name(layout.wide_char).c_str(), layout.wide_width,
                 fp::kCellSize);
    return kCannot;
  }
  if (layout.too_tall) {
    std::fprintf(stderr, "fontpick-make: %s: its capitals are %d rows tall; a cell holds %d\n",
                 font_name.c_str(), layout.capital_rows, fp::kCellSize);
    return kCannot;
  }
  if (layout.no_size_fits) {
    std::fprintf(stderr, "fontpick-make: %s: its glyphs fit 8 x 8 cells at no size\n",
                 font_name.c_str());
    return kCannot;
  }
  for (const char32_t c : layout.missing)
    std::fprintf(stderr, "fontpick-make: %s has no glyph for %s; its cell is left blank\n",
                 font_name.c_str(), code_name(c).c_str());
  if (!layout.cut.empty()) {
    std::string list;
    for (const char32_t c : layout.cut) list += " " + code_name(c);
    std::fprintf(stderr, "fontpick-make: ink outside the cell's 8 rows is left out of%s\n",
                 list.c_str());
  }
  const std::vector<std::uint8_t> bytes = encode(o, layout);
  const fp::WriteOutcome written = fp::write_file_atomically(o.out, bytes, o.force);
  if (written.kind == fp::WriteOutcome::Kind::exists) {
    std::fprintf(stderr, "fontpick-make: %s exists (--force replaces it)\n", out_name.c_str());
    return kCannot;
  }
  if (written.kind == fp::WriteOutcome::Kind::failed) {
    std::fprintf(stderr, "fontpick-make: %s\n", fp::printable(written.error).c_str());
    return kCannot;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Options options = fp::make::parse_options(args);
  switch (options.action) {
    case Options::Action::help:
      std::fputs(fp::make::help_text().c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kCannot;
    case Options::Action::version:
      std::puts("fontpick-make " FONTPICK_VERSION);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kCannot;
    case Options::Action::usage_error:
      std::fprintf(stderr, "fontpick-make: %s (%.*s)\n", options.error.c_str(),
                   static_cast<int>(fp::make::usage_line().size()), fp::make::usage_line().data());
      return kUsage;
    case Options::Action::make:
      break;
  }
  return make(options);
}
