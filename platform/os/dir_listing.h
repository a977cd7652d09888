// Directory listing with attribute masks: over POSIX directories (dir_listing.cpp), or over
// Windows' own attributes (dir_listing_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace fp {

// Attribute bits; Windows reports them itself. Mapped from POSIX as follows (symbolic links are
// followed; a dangling one is seen as itself):
inline constexpr std::int32_t kAttrReadOnly = 1;  // this process may not write it; for root,
                                                  // whom no permission stops, no write bit set
inline constexpr std::int32_t kAttrHidden = 2;    // the name starts with "." ("." and ".." not)
inline constexpr std::int32_t kAttrSystem = 4;    // neither a regular file nor a directory
inline constexpr std::int32_t kAttrVolume = 8;    // never set
inline constexpr std::int32_t kAttrDirectory = 16;
inline constexpr std::int32_t kAttrArchive = 32;  // a regular file

// pattern: "directory/glob" relative to the working directory (or just "glob"). Returns the
// bare name of the first entry whose attributes all lie within the mask, or "" when none.
// Without the directory bit in mask the archive bit is accepted too; bits of 256 and more
// never keep an entry out. Names come in the file system's order; the glob is matched with
// fnmatch, "*" matching leading dots too (on Windows, by the system's own wildcard rules, and
// names come as code-page-1251 bytes, a character the code page lacks as '?': file_names.h). A
// missing directory gives "". Closes a listing still open first.
std::string dir_first(const std::string& pattern, std::int32_t mask);
// The next matching entry, or "" (and the listing is closed) when none is left.
std::string dir_next();

// Whether an entry with these attribute bits is listed under mask (the rule above).
bool attributes_pass(std::int32_t attrs, std::int32_t mask);

}  // namespace fp
