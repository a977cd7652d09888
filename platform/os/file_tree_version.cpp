/*
 * Passes on the open back-end's count of file changes, or nullopt when no back-end exists.
 */
#include "platform/os/file_tree_version.h"

#include "platform/backend.h"
#include "platform/runtime.h"

namespace fp {

std::optional<std::uint64_t> file_tree_version() {
  Runtime& rt = runtime();
  if (rt.backend) return rt.backend->file_tree_version();
  return std::nullopt;
}

}  // namespace fp
