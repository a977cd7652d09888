// Where the system gives no rest signal (Windows): frames never rest longer than they ask to sleep.
#include "platform/os/rest_signal.h"

namespace fp {

RestSignal::RestSignal() = default;
RestSignal::~RestSignal() = default;

bool RestSignal::usable() const {
  return false;
}

void RestSignal::wake() {}

RestSignal::Woken RestSignal::wait(std::chrono::steady_clock::time_point, int) {
  return Woken::deadline;
}

}  // namespace fp
