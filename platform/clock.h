// Sleeping and the clock (virtual under the headless back-end).
#pragma once

#include <cstdint>

namespace fp {

void sleep_ms(std::int32_t ms);
// Seconds from a monotonic counter; only differences mean anything.
double timer_seconds();

}  // namespace fp
