// Code page 1251 byte strings written readably in the source: cp1251("Открыть") converts the
// UTF-8 literal at compile time; a character outside the code page fails the build.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/cp1251_table.h"
#include "platform/text/utf8.h"

namespace fp {

namespace cp1251_detail {

// The code-page-1251 byte of a code point, or -1 when it has none.
constexpr int byte_of(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);  // А..я
  for (int i = 0; i < 64; ++i)
    if (kCp1251High[i] != 0 && kCp1251High[i] == cp) return 0x80 + i;
  return -1;
}

template <std::size_t N>
struct Converted {
  std::array<char, N> bytes{};
  std::size_t size = 0;
};

template <std::size_t N>
consteval Converted<N> convert(const char (&utf8)[N]) {
  Converted<N> out;
  const std::string_view text(utf8, N - 1);  // the literal's terminating NUL is not converted
  std::size_t i = 0;
  while (i < text.size()) {
    const std::optional<char32_t> cp = decode_utf8(text, i);
    // Reaching a throw stops constant evaluation: the build fails at the literal.
    if (!cp) throw "bad UTF-8";
    const int b = byte_of(*cp);
    if (b < 0) throw "not a character of code page 1251";
    out.bytes[out.size++] = static_cast<char>(b);
  }
  return out;
}

}  // namespace cp1251_detail

// A compile-time code-page-1251 string; converts to std::string and std::string_view.
template <std::size_t N>
struct Cp1251 {
  cp1251_detail::Converted<N> value;
  constexpr std::string_view view() const { return {value.bytes.data(), value.size}; }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }
};

template <std::size_t N>
consteval Cp1251<N> cp1251(const char (&utf8)[N]) {
  return {cp1251_detail::convert(utf8)};
}

}  // namespace fp
