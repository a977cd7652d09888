// File names between the program's code-page-1251 bytes and the UTF-16 of a file system that
// names files in Unicode (Windows). Every byte has a character, so a name the program makes
// always reaches the file system; the way back is exact only for names made of characters the
// code page has.
#pragma once

#include <string>
#include <string_view>

namespace fp {

// Each byte as its character; 0x98, which the code page leaves undefined, as U+0098, so that
// the conversion loses nothing and comes back exactly.
std::u16string utf16_name(std::string_view cp1251);

// Each character as its code-page-1251 byte, and each one the code page lacks (a paired
// surrogate counts as one character, a lone surrogate as one too) as '?', which no Windows file
// name may hold: such a name is still listed, shows where its characters were lost, and opening
// it fails rather than reach another file.
std::string cp1251_name(std::u16string_view utf16);

}  // namespace fp
