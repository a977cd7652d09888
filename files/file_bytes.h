// The thin opener under load_block: reads regular files only, never blocks on a FIFO or
// device, and never reads more than it is allowed to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fp {

// At most the first 259 characters of name are used; "/" separates directories. Reads up to
// max_bytes bytes of the file into out. Result 0, or 2 when the name is empty, not a regular
// file, or cannot be opened.
std::int32_t read_file_bytes(const std::string& name, std::size_t max_bytes,
                             std::vector<std::uint8_t>& out);

}  // namespace fp
