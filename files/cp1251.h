// Code page 1251 byte strings written readably in the source: cp1251("Открыть") converts the
// UTF-8 literal at compile time; a character outside the code page fails the build.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cp1251_table.h"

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
  std::size_t i = 0;
  while (i + 1 < N) {  // the literal's terminating NUL is not converted
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    std::size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      len = 3;
    } else {
      throw "not a character of code page 1251";  // reaching a throw stops constant evaluation
    }
    for (std::size_t k = 1; k < len; ++k) {
      if (i + k + 1 >= N) throw "truncated UTF-8";
      const auto bk = static_cast<unsigned char>(utf8[i + k]);
      if ((bk & 0xC0) != 0x80) throw "bad UTF-8";
      cp = (cp << 6) | (bk & 0x3F);
    }
    const int b = byte_of(cp);
    if (b < 0) throw "not a character of code page 1251";
    out.bytes[out.size++] = static_cast<char>(b);
    i += len;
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
