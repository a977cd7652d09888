// The runtime's open directory listing, a part of its own (platform/os/dir_listing.h).
#pragma once

#include <cstdint>
#include <string>

namespace fp {

// An open directory listing (dir_first ... dir_next).
struct Listing {
  void* dir = nullptr;  // the POSIX DIR* or the Windows find handle, owned
  std::string directory;
  std::string glob;
  std::int32_t mask = 0;
  ~Listing();
};

}  // namespace fp
