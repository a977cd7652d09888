// A console font in PSF1 or PSF2 form, with its Unicode table, read from a (gzip) file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace fp {

struct PsfFont {
  int width = 0;
  int height = 0;
  std::size_t bytes_per_row = 0;
  std::size_t glyph_count = 0;
  std::vector<std::uint8_t> glyph_bytes;               // glyph_count x height x bytes_per_row
  std::unordered_map<char32_t, std::size_t> glyph_of;  // code point -> glyph index

  std::size_t bytes_per_glyph() const { return bytes_per_row * static_cast<std::size_t>(height); }
  // Row bytes of glyph `index`, top row first, most significant bit leftmost.
  std::span<const std::uint8_t> glyph(std::size_t index) const;
  // The glyph listed for `code_point`, or an empty span when the font has none.
  std::span<const std::uint8_t> glyph_for(char32_t code_point) const;
};

// Parses PSF bytes (already decompressed). On failure returns nothing and says why in `error`.
std::optional<PsfFont> parse_psf(std::span<const std::uint8_t> bytes, std::string& error);

// Reads a PSF file, gzip-compressed or plain.
std::optional<PsfFont> read_psf_file(const std::string& path, std::string& error);

}  // namespace fp
