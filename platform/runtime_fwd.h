// The one runtime of the process, for a unit that passes it on or replaces it without looking
// inside: Runtime itself is in platform/runtime.h, and a unit that uses parts of it includes
// those (platform/draw/drawing_parts.h, platform/input/input_parts.h).
#pragma once

#include <string_view>

namespace fp {

struct Runtime;

// The one runtime of the process, made on first use.
Runtime& runtime();
// Stops the back-end and replaces the runtime with a fresh one (tests; program end).
void reset_runtime(std::string_view backend_name = {});

}  // namespace fp
