/*
 * Checks the UTF-8 decoder at run time and in a constant expression. A helper decodes a whole text
 * into a list of code points with -1 for each failed byte, so a table can state both what is
 * accepted and how decoding resumes after an error.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fp {
namespace {

// What decoding the whole text gives: code points, and -1 for each byte that failed.
std::vector<long> decoded(std::string_view text) {
  std::vector<long> out;
  std::size_t at = 0;
  // The loop ends only because decode_utf8 moves at forward on failure as well as on success.
  while (at < text.size()) {
    const std::size_t before = at;
    const std::optional<char32_t> c = decode_utf8(text, at);
    out.push_back(c ? static_cast<long>(*c) : -1);
    EXPECT_GT(at, before);
    if (!c) {
      EXPECT_EQ(at, before + 1) << "a bad byte is skipped alone";
    }
  }
  return out;
}

TEST(Utf8, DecodesOnlyWellFormedCodePoints) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<long> points;
  };
  // The valid rows take the first and last code point of each length; the overlong and
  // out-of-range rows lie just beyond them. In the last row E2 and 82 fail one by one, and C3 A9
  // still decodes to 0xE9.
  const Case cases[] = {
      {"ASCII", "A\x7f", {0x41, 0x7F}},
      {"two bytes, first and last", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
      {"three bytes, first and last", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
      {"four bytes, first and last", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      {"Cyrillic", "\xD0\x96", {0x416}},
      {"overlong NUL and A", "\xC0\x80\xC1\x81", {-1, -1, -1, -1}},
      {"overlong three bytes", "\xE0\x9F\xBF", {-1, -1, -1}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {-1, -1, -1, -1}},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {-1, -1, -1, -1, -1, -1}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1}},
      {"five-byte lead and 0xFF", "\xF8\x88\x80\x80\x80\xFF", {-1, -1, -1, -1, -1, -1}},
      {"stray continuation", "\x80z", {-1, 'z'}},
      {"cut at the end", "z\xE2\x82", {'z', -1, -1}},
      {"cut by a new lead", "\xE2\x82\xC3\xA9", {-1, -1, 0xE9}},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.text), c.points) << c.what;
}

// The captions convert at compile time through the same decoder.
static_assert([] {
  std::size_t at = 0;
  return decode_utf8("\xD0\x9E", at) == char32_t{0x41E} && at == 2;
}());

}  // namespace
}  // namespace fp
