// The runtime's three built-in text fonts and the one block that holds their glyph tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fp {

struct TextFont {
  std::int32_t width = 8;
  std::int32_t height = 0;
  std::uint8_t* glyphs = nullptr;  // 256 glyphs x height row bytes, bit 0 the leftmost pixel
};

inline constexpr std::size_t kGlyphs8x8Size = 256 * 8;    // at offset 0
inline constexpr std::size_t kGlyphs8x14Size = 256 * 14;  // at offset 2048
inline constexpr std::size_t kGlyphs8x16Size = 256 * 16;  // at offset 5632
inline constexpr std::size_t kGlyphTableOffset = kGlyphs8x8Size + kGlyphs8x14Size;
static_assert(kGlyphTableOffset == 5632);
inline constexpr std::size_t kFontBlockSize = kGlyphTableOffset + kGlyphs8x16Size;
inline constexpr std::size_t kGlyphTableSize = kGlyphs8x16Size;

// The built-in code-page-437 glyphs in the block's layout (generated at build time).
extern const std::uint8_t kBuiltinGlyphs[kFontBlockSize];

}  // namespace fp
