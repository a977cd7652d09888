// The browser's form: the page has one thread, so the wait is an Asyncify sleep of the program
// (the page's rest_library.js) that its timer ends, or an input event's handler through wake.
// It takes no descriptor: a change to the page's files ends it too (file_tree_library.js), and
// the file watch of this form tells whether the change concerns the frames (file_watch_web.cpp).
#include <algorithm>
#include <cmath>

#include "platform/os/rest_signal.h"

extern "C" {
// rest_library.js: sleeps ms milliseconds or until woken; 1 when woken.
int fontpick_rest_wait(double ms);
void fontpick_rest_wake();
}

namespace fp {

RestSignal::RestSignal() = default;
RestSignal::~RestSignal() = default;

bool RestSignal::usable() const {
  return true;
}

void RestSignal::wake() {
  fontpick_rest_wake();
}

RestSignal::Woken RestSignal::wait(std::chrono::steady_clock::time_point deadline, int /*fd*/) {
  using Ms = std::chrono::duration<double, std::milli>;
  const double left = Ms(deadline - std::chrono::steady_clock::now()).count();
  // The browser's timers count whole milliseconds: rounded up, the wait never ends early.
  const double ms = std::ceil(std::max(left, 0.0));
  return fontpick_rest_wait(ms) != 0 ? Woken::wake : Woken::deadline;
}

}  // namespace fp
