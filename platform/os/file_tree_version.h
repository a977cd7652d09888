// A count that moves whenever anything a name can lead to may have changed: a file made,
// written, cut, removed or renamed, its mode or times set, a mount, the working directory. Only
// a file system that every change passes through can keep one, and only the back-end knows
// whether its platform has such a file system (the page's own, in its memory). Elsewhere other
// processes change files unseen, and only stat tells.
#pragma once

#include <cstdint>
#include <optional>

namespace fp {

// The open screen's back-end's count now, or nullopt where it keeps none (or no screen is open).
std::optional<std::uint64_t> file_tree_version();

}  // namespace fp
