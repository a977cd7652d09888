#include "platform/os/file_names.h"

#include <array>
#include <cstdint>

#include "platform/text/cp1251_table.h"

namespace fp {
namespace {

constexpr char32_t kUndefinedByteCharacter = 0x0098;

char32_t character_of(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);  // А..я
  const char32_t c = kCp1251High[byte - 0x80];
  return c != 0 ? c : kUndefinedByteCharacter;
}

// The byte of a character, or -1 when the code page has none.
int byte_of(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(c - 0x0410 + 0xC0);
  for (int i = 0; i < 64; ++i)
    if (character_of(static_cast<unsigned char>(0x80 + i)) == c) return 0x80 + i;
  return -1;
}

}  // namespace

std::u16string utf16_name(std::string_view cp1251) {
  std::u16string out;
  out.reserve(cp1251.size());
  for (const char byte : cp1251)
    out.push_back(static_cast<char16_t>(character_of(static_cast<unsigned char>(byte))));
  return out;
}

std::string cp1251_name(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      ++i;  // a character beyond U+FFFF: none of them is in the code page
      out.push_back('?');
      continue;
    }
    const int byte = byte_of(unit);  // a lone surrogate has none either
    out.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
  }
  return out;
}

}  // namespace fp
