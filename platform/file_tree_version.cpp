#include "platform/file_tree_version.h"

namespace fp {

// Other processes change the files unseen: every look is a stat.
std::optional<std::uint64_t> file_tree_version() {
  return std::nullopt;
}

}  // namespace fp
