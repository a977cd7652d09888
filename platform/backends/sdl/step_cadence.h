// When the presentation thread's next step is due: on beats a period apart, or once between
// two beats to show input delivered since the last step, the beats staying where they were.
#pragma once

#include <chrono>

namespace fp {

struct StepCadence {
  using Clock = std::chrono::steady_clock;

  Clock::time_point next;  // when the coming step is due
  bool extra = false;      // the coming step is one between the beats

  // After a step, before the wait for the next: an extra step leaves the coming beat where it
  // is; a beat's step moves it a period on, never into the past (after a long wait for the
  // lock the steps don't try to catch up).
  void after_step(Clock::time_point now, Clock::duration period) {
    if (extra) return;
    next += period;
    if (next < now) next = now;
  }

  // After a rest the beats start again, the first at first.
  void restart(Clock::time_point first) {
    next = first;
    extra = false;
  }
};

}  // namespace fp
