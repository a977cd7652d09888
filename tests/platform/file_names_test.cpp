#include "platform/os/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace fp {
namespace {

// Every byte has a character and comes back as itself: a name the program makes (typed, or
// from a listing) always reaches the file system unchanged.
TEST(FileNames, EveryByteComesBackExactly) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string wide = utf16_name(all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(cp1251_name(wide), all);
  // No byte but '?' itself becomes the lost-character mark.
  EXPECT_EQ(std::count(wide.begin(), wide.end(), u'?'), 1);
}

TEST(FileNames, Table) {
  struct Case {
    std::string bytes;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"fonts/glyphs-fe.fnt", u"fonts/glyphs-fe.fnt"},
      {"\xd8\xf0\xe8\xf4\xf2.fnt", u"Шрифт.fnt"},
      {"\xa8\xb8", u"Ёё"},
      {"\x88\xb9", u"€№"},
      {"\x98", u"\u0098"},  // the code page's one undefined byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(utf16_name(c.bytes), c.utf16);
    EXPECT_EQ(cp1251_name(c.utf16), c.bytes);
  }
}

// A character the code page lacks becomes one '?' (a name Windows cannot hold): the name is
// still listed, shows where it lost characters, and opening it cannot reach another file.
TEST(FileNames, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
  struct Case {
    std::u16string utf16;
    std::string bytes;
  };
  const Case cases[] = {
      {u"ж✓.fnt", "\xe6?.fnt"},
      {u"\u00e9t\u00e9", "?t?"},                    // Latin letters of another code page
      {u"\U0001F600.bmp", "?.bmp"},                 // a surrogate pair is one character
      {std::u16string(1, u'\xd800') + u"x", "?x"},  // a lone surrogate too
      {std::u16string(1, u'\xdc00'), "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(cp1251_name(c.utf16), c.bytes);
  }
}

}  // namespace
}  // namespace fp
