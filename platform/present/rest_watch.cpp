/*
 * Settles drawn rows against the presented indices, so that redrawing the same picture does not
 * wake a resting presentation thread. look_for_changes gates the work by rest, pending marks and
 * time, then relies on screen_as_shown. That comparison uses up marks as it goes, so a later one
 * resumes at the first unsettled row.
 */
#include "platform/present/rest_watch.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/drawing_parts.h"

namespace fp {

bool screen_as_shown(DrawingParts& rt, const std::uint8_t* shown, std::int32_t width,
                     std::int32_t height, const Palette& palette) {
  if (rt.screen.width != width || rt.screen.height != height || shown == nullptr) return false;
  if (rt.screen.palette_changed) {
    if (rt.screen.palette != palette) return false;
    rt.screen.palette_changed = false;  // the same colours again (a previewed BMP's, every frame)
  }
  if (rt.screen.drawn_first > rt.screen.drawn_last) return true;
  // The rows the screen really holds, as the presentation step counts them.
  const auto w = static_cast<std::size_t>(width);
  // The smallest of three limits bounds both marks and pixels: at width 640, height 480 and 256000
  // pixels it is 400, so a drawn_last of 400 fails the test below.
  const std::int64_t rows = std::min<std::int64_t>(
      {std::int64_t{height}, static_cast<std::int64_t>(rt.screen.row_changed.size()),
       static_cast<std::int64_t>(rt.screen.pixels.size() / std::max<std::size_t>(w, 1))});
  if (rt.screen.drawn_first < 0 || rt.screen.drawn_last >= rows)
    return false;  // let a step sort it out
  std::uint8_t* const marks = rt.screen.row_changed.data();
  for (std::int32_t y = rt.screen.drawn_first; y <= rt.screen.drawn_last; ++y) {
    if ((marks[y] & kRowDrawn) == 0) continue;
    const std::size_t offset = static_cast<std::size_t>(y) * w;
    if (std::memcmp(rt.screen.pixels.data() + offset, shown + offset, w) != 0) {
      rt.screen.drawn_first = y;  // the rows before it are settled
      return false;
    }
    marks[y] &= static_cast<std::uint8_t>(~kRowDrawn);
  }
  rt.screen.drawn_first = 0;
  rt.screen.drawn_last = -1;
  return true;
}

void look_for_changes(DrawingParts& rt) {
  RestWatch& watch = rt.lock.rest;
  if (!watch.resting ||
      (rt.screen.drawn_first > rt.screen.drawn_last && !rt.screen.palette_changed))
    return;
  const auto now = std::chrono::steady_clock::now();
  if (now < watch.next_look) return;
  // Counted from now, not from the missed due time: due at 100 ms, released at 137, period 10,
  // next look at 147.
  watch.next_look = now + watch.period;
  if (watch.palette != nullptr &&
      screen_as_shown(rt, watch.shown, watch.width, watch.height, *watch.palette))
    return;
  // Cleared before the call, so later releases return at the first test.
  watch.resting = false;
  if (watch.wake) watch.wake();
}

}  // namespace fp
