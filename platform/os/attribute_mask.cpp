#include "platform/os/dir_listing.h"

namespace fp {

bool attributes_pass(std::int32_t attrs, std::int32_t mask) {
  constexpr std::int32_t kIgnoredFrom = 256;  // bits from here on never keep an entry out
  std::int32_t allowed = mask;
  if ((mask & kAttrDirectory) == 0) allowed |= kAttrArchive;
  const std::int32_t counted = attrs & (kIgnoredFrom - 1);
  return (counted & ~allowed) == 0;
}

}  // namespace fp
