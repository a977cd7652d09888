#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace fp {

// With a screen open the back-end owns time (the headless one keeps a virtual clock);
// before that, real time.

void sleep_ms(std::int32_t ms) {
  Runtime& rt = runtime();
  bool rests = false;
  {
    // Each frame ends here: a short press that this frame read is let go.
    std::lock_guard lock(rt.lock.frame_mutex);
    rt.input.state.end_frame();
    rests = frame_may_rest(rt);
  }
  if (rt.backend) {
    rt.backend->sleep_ms(ms);
    // Then on, while the frames to come would draw what this one did.
    if (rests) rt.backend->rest_frames(rt);
    rt.frame_rest.has_due = false;  // the next frame announces its own
    return;
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double timer_seconds() {
  Runtime& rt = runtime();
  rt.frame_rest.read_clock = true;
  if (rt.backend) return rt.backend->now_seconds();
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

}  // namespace fp
