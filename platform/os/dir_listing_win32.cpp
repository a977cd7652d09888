#include <windows.h>

#include <memory>

#include "platform/os/dir_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/listing.h"
#include "platform/runtime.h"

namespace fp {
namespace {

// Windows' own attribute bits are the listing's. FILE_ATTRIBUTE_NORMAL (128) means "none of
// the others" and is not an attribute of its own; bits of 256 and more are ignored anyway.
std::int32_t attributes(const WIN32_FIND_DATAW& found) {
  return static_cast<std::int32_t>(found.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_NORMAL});
}

std::string bare_name(const WIN32_FIND_DATAW& found) {
  const std::wstring_view name(found.cFileName);
  return cp1251_name(std::u16string(name.begin(), name.end()));
}

}  // namespace

Listing::~Listing() {
  if (dir != nullptr) FindClose(static_cast<HANDLE>(dir));
}

std::string dir_first(const std::string& pattern, std::int32_t mask) {
  Runtime& rt = runtime();
  rt.listing.reset();
  rt.frame_rest.listed = true;  // what a directory holds is not watched
  // The system matches the whole pattern itself, directory and wildcards: "fonts/*".
  const std::u16string name = utf16_name(pattern);
  const std::wstring wide(name.begin(), name.end());
  WIN32_FIND_DATAW found{};
  const HANDLE handle =
      FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (handle == INVALID_HANDLE_VALUE) return {};
  auto listing = std::make_unique<Listing>();
  listing->dir = handle;
  listing->mask = mask;
  rt.listing = std::move(listing);
  if (attributes_pass(attributes(found), mask)) return bare_name(found);
  return dir_next();
}

std::string dir_next() {
  Runtime& rt = runtime();
  if (!rt.listing) return {};
  WIN32_FIND_DATAW found{};
  while (FindNextFileW(static_cast<HANDLE>(rt.listing->dir), &found) != 0) {
    if (attributes_pass(attributes(found), rt.listing->mask)) return bare_name(found);
  }
  rt.listing.reset();  // ran out: closed
  return {};
}

}  // namespace fp
