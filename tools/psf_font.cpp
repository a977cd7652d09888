/*
 * Parses the bytes of a PSF1 or PSF2 console font into a PsfFont and looks up its glyphs.
 * parse_psf takes the sizes from whichever header it recognises, copies the bitmaps, and passes
 * the bytes after them to that format's table reader. Both readers fill glyph_of through map, and
 * glyph_for later searches it. The sizes must be set first, since the readers loop over
 * glyph_count and the table starts where the bitmaps end.
 */
#include "tools/psf_font.h"

#include <optional>
#include <string_view>

#include "platform/text/utf8.h"

namespace fp {

namespace {

constexpr std::size_t kPsf1HeaderSize = 4;
constexpr std::uint8_t kPsf1ModeHas512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint32_t kPsf2HasTable = 0x01;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened before shifting, as a byte of 0x80 or more shifted by 24 would not fit a
  // signed int. The caller ensures that four bytes exist at `at`. Bytes 72 B5 4A 86 give
  // 0x864AB572.
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Only the first glyph listed for a code point counts, as the console does it.
void map(PsfFont& font, char32_t code_point, std::size_t glyph) {
  font.glyph_of.try_emplace(code_point, glyph);
}

// PSF1 table: per glyph, LE u16 code points, 0xFFFE starts sequences (skipped), 0xFFFF ends.
bool read_psf1_table(PsfFont& font, std::span<const std::uint8_t> t, std::string& error) {
  std::size_t at = 0;
  for (std::size_t g = 0; g < font.glyph_count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > t.size()) {
        error = "Unicode table ends early";
        return false;
      }
      const char32_t u = static_cast<char32_t>(t[at] | t[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) {
        // Stays set until the glyph's 0xFFFF, so single code points must come before the first
        // sequence to be mapped.
        in_sequence = true;
      } else if (!in_sequence) {
        map(font, u, g);
      }
    }
  }
  return true;
}

// Decodes one UTF-8 code point at `at`; returns false on a malformed or truncated one.
bool next_utf8(std::span<const std::uint8_t> t, std::size_t& at, char32_t& out) {
  const std::string_view text(reinterpret_cast<const char*>(t.data()), t.size());
  // Nothing here moves `at`, so read_psf2_table relies on decode_utf8 to step it past the code
  // point.
  const std::optional<char32_t> c = decode_utf8(text, at);
  if (!c) return false;
  out = *c;
  return true;
}

// PSF2 table: per glyph, UTF-8 code points, 0xFE starts sequences (skipped), 0xFF ends.
bool read_psf2_table(PsfFont& font, std::span<const std::uint8_t> t, std::string& error) {
  std::size_t at = 0;
  for (std::size_t g = 0; g < font.glyph_count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at >= t.size()) {
        error = "Unicode table ends early";
        return false;
      }
      // 0xFF and 0xFE never occur in UTF-8, so both markers can be tested before decoding.
      if (t[at] == 0xFF) {
        ++at;
        break;
      }
      if (t[at] == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      char32_t u = 0;
      if (!next_utf8(t, at, u)) {
        error = "malformed UTF-8 in the Unicode table";
        return false;
      }
      // Sequence members are still decoded, to find where they end, so malformed UTF-8 there fails
      // the font too.
      if (!in_sequence) map(font, u, g);
    }
  }
  return true;
}

}  // namespace

std::span<const std::uint8_t> PsfFont::glyph(std::size_t index) const {
  if (index >= glyph_count) return {};
  // A view into glyph_bytes, valid only while the font lives and that vector is unchanged.
  return std::span(glyph_bytes).subspan(index * bytes_per_glyph(), bytes_per_glyph());
}

std::span<const std::uint8_t> PsfFont::glyph_for(char32_t code_point) const {
  const auto it = glyph_of.find(code_point);
  return it == glyph_of.end() ? std::span<const std::uint8_t>{} : glyph(it->second);
}

std::optional<PsfFont> parse_psf(std::span<const std::uint8_t> bytes, std::string& error) {
  PsfFont font;
  std::size_t glyphs_at = 0;
  bool has_table = false;
  bool psf2 = false;
  if (bytes.size() >= kPsf1HeaderSize && bytes[0] == 0x36 && bytes[1] == 0x04) {
    font.width = 8;
    font.height = bytes[3];
    font.bytes_per_row = 1;
    font.glyph_count = (bytes[2] & kPsf1ModeHas512) ? 512 : 256;
    has_table = (bytes[2] & kPsf1ModeHasTable) != 0;
    glyphs_at = kPsf1HeaderSize;
  } else if (bytes.size() >= 32 && le32(bytes, 0) == 0x864AB572) {
    psf2 = true;
    const std::uint32_t header_size = le32(bytes, 8);
    const std::uint32_t flags = le32(bytes, 12);
    const std::uint32_t count = le32(bytes, 16);
    const std::uint32_t per_glyph = le32(bytes, 20);
    const std::uint32_t height = le32(bytes, 24);
    const std::uint32_t width = le32(bytes, 28);
    if (width == 0 || width > 256 || height == 0 || height > 256 || count == 0 || count > 65536 ||
        header_size < 32) {
      error = "implausible PSF2 header";
      return std::nullopt;
    }
    font.width = static_cast<int>(width);
    font.height = static_cast<int>(height);
    // Rows are padded to whole bytes: width 9 takes 2, so a 9 x 16 glyph takes 32.
    font.bytes_per_row = (width + 7) / 8;
    font.glyph_count = count;
    if (per_glyph != font.bytes_per_glyph()) {
      error = "PSF2 bytes per glyph do not match width and height";
      return std::nullopt;
    }
    has_table = (flags & kPsf2HasTable) != 0;
    // The header's own length, so one longer than 32 bytes is skipped whole.
    glyphs_at = header_size;
  } else {
    error = "not a PSF1 or PSF2 font";
    return std::nullopt;
  }
  // Only PSF1 can get here with height 0; the PSF2 branch has already refused it.
  if (font.height == 0) {
    error = "glyph height 0";
    return std::nullopt;
  }
  // Sizes are bounded above (count <= 65536, glyph <= 256 x 32 bytes), so this cannot overflow.
  const std::size_t glyphs_size = font.glyph_count * font.bytes_per_glyph();
  // The first test keeps the subtraction from wrapping. A PSF1 font of 256 glyphs, 16 rows each,
  // needs 4 + 4096 bytes.
  if (glyphs_at > bytes.size() || bytes.size() - glyphs_at < glyphs_size) {
    error = "file ends inside the glyphs";
    return std::nullopt;
  }
  font.glyph_bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(glyphs_at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(glyphs_at + glyphs_size));
  // Without a table glyph_of stays empty, so glyph_for finds nothing while glyph still works by
  // index.
  if (has_table) {
    const auto table = bytes.subspan(glyphs_at + glyphs_size);
    if (!(psf2 ? read_psf2_table(font, table, error) : read_psf1_table(font, table, error)))
      return std::nullopt;
  }
  return font;
}

}  // namespace fp
