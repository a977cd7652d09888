// Decoding UTF-8, one code point at a time: shared by the runtime (typed text), the
// code-page-1251 captions (at compile time) and the build's tools (the console fonts' tables).
// Only well-formed UTF-8 decodes; overlong forms, surrogates (U+D800-U+DFFF), code points past
// U+10FFFF, stray continuation bytes, bad leads and cut sequences do not.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace fp {

// The code point at text[at] (at < text.size()), with at moved past it; nullopt for a malformed
// or cut one, with at moved one byte on, where a reader that skips bad bytes resynchronises.
constexpr std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) {
  const std::size_t start = at++;
  const auto lead = static_cast<unsigned char>(text[start]);
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t c = 0;
  char32_t least = 0;  // the smallest code point of this length: below it, an overlong form
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1Fu;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0Fu;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07u;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - start <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[start + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at = start + 1 + extra;
  return c;
}

}  // namespace fp
