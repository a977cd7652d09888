#include "platform/present/frame_rest.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace fp {

namespace {

// No rest ends by itself: input, a watched file or the announced change ends it. A far
// deadline rather than none keeps the clock's arithmetic plain.
constexpr std::chrono::hours kLongestRest{24};

// Whether the rows the frame drew on, and the palette, hold what they held when it began:
// compares them with the kept screen, which takes each row that differs.
bool drew_nothing_new(Runtime& rt, FrameRest& fr) {
  const std::size_t size = rt.screen.pixels.size();
  const auto width = static_cast<std::size_t>(std::max(rt.screen.width, 0));
  if (!fr.have_screen || fr.screen.size() != size) {
    fr.screen = rt.screen.pixels;
    fr.palette = rt.screen.palette;
    fr.have_screen = true;
    return false;
  }
  bool same = true;
  if (fr.palette != rt.screen.palette) {
    fr.palette = rt.screen.palette;
    same = false;
  }
  const std::int32_t rows = width > 0 ? static_cast<std::int32_t>(size / width) : 0;
  const std::int32_t first = std::max(rt.screen.frame_first, 0);
  const std::int32_t last = std::min(rt.screen.frame_last, rows - 1);
  for (std::int32_t y = first; y <= last; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    if (std::memcmp(fr.screen.data() + at, rt.screen.pixels.data() + at, width) == 0) continue;
    std::memcpy(fr.screen.data() + at, rt.screen.pixels.data() + at, width);
    same = false;
  }
  return same;
}

}  // namespace

bool frame_may_rest(Runtime& rt) {
  FrameRest& fr = rt.frame_rest;
  const bool files_quiet = fr.files.frame_ends_quiet();
  const bool inputs_still = fr.allowed && fr.signal.usable() && rt.backend != nullptr &&
                            rt.lock.depth == 0 && files_quiet && !fr.listed &&
                            (!fr.read_clock || fr.has_due) &&
                            rt.input.state.changes() == fr.input_at_start && !fr.key_at_start &&
                            rt.input.state.settled() && rt.input.keys.empty();
  // Only then is the picture compared: a frame with new input draws anew anyway.
  const bool rests = inputs_still && drew_nothing_new(rt, fr);
  if (!inputs_still)
    fr.have_screen = fr.have_screen && rt.screen.frame_first > rt.screen.frame_last;
  fr.read_clock = false;
  fr.listed = false;
  rt.screen.frame_first = 0;
  rt.screen.frame_last = -1;
  fr.input_at_start = rt.input.state.changes();
  fr.key_at_start = !rt.input.keys.empty();
  return rests;
}

bool rest_goes_on(Runtime& rt, double now) {
  const FrameRest& fr = rt.frame_rest;
  // The same test as the program's own: the first frame past it may draw a change.
  if (fr.has_due && now - fr.due_since > fr.due_after) return false;
  return rt.input.state.changes() == fr.input_at_start && rt.input.state.settled() &&
         rt.input.keys.empty();
}

void rest_in_real_time(Runtime& rt) {
  using Clock = std::chrono::steady_clock;
  FrameRest& fr = rt.frame_rest;
  const auto longest = Clock::now() + kLongestRest;
  for (;;) {
    auto until = longest;
    {
      std::lock_guard lock(rt.lock.frame_mutex);
      const double now = rt.backend->now_seconds();
      if (!rest_goes_on(rt, now)) break;
      fr.resting = true;
      if (fr.has_due) {
        const double left = std::max(fr.due_since + fr.due_after - now, 0.0);
        until = std::min(until, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(left)));
      }
    }
    const RestSignal::Woken woken = fr.signal.wait(until, fr.files.descriptor());
    if (woken == RestSignal::Woken::descriptor && fr.files.changed()) break;
    if (woken == RestSignal::Woken::deadline && Clock::now() >= longest) break;
  }
  std::lock_guard lock(rt.lock.frame_mutex);
  fr.resting = false;
  // A window's thread resting meanwhile looks no more while the frames rest: the frame to come
  // may draw, and hold the lock, so it looks again.
  if (rt.lock.rest.resting && rt.lock.rest.wake) rt.lock.rest.wake();
}

void input_delivered(Runtime& rt) {
  FrameRest& fr = rt.frame_rest;
  // The input half of rest_goes_on: the announced change is the resting thread's own.
  if (fr.resting && (rt.input.state.changes() != fr.input_at_start || !rt.input.state.settled() ||
                     !rt.input.keys.empty()))
    fr.signal.wake();
}

}  // namespace fp
