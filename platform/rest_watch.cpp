/*
 * Ends a presentation thread's rest as soon as the drawn rows or the palette call for a step.
 * drawn_rows_as_shown compares the marked rows and settles the equal ones; look_for_changes acts
 * on its answer, with no period between looks. Both work on the runtime's drawn span and marks,
 * which shrink as rows prove equal.
 */
#include "platform/rest_watch.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime.h"

namespace fp {

bool drawn_rows_as_shown(Runtime& rt, const std::uint8_t* shown, std::int32_t width,
                         std::int32_t height) {
  if (rt.width != width || rt.height != height || shown == nullptr) return false;
  const std::int64_t first = std::max<std::int64_t>(rt.drawn_first, 0);
  // For the empty span 0 to -1, last is -1 and the loop makes no turn. With drawn_last 70 and 64
  // rows held, last is 63 and the test below refuses.
  const std::int64_t last = std::min<std::int64_t>(
      {std::int64_t{rt.drawn_last}, std::int64_t{height} - 1,
       static_cast<std::int64_t>(rt.row_changed.size()) - 1,
       static_cast<std::int64_t>(rt.pixels.size() / std::max<std::size_t>(width, 1)) - 1});
  if (rt.drawn_first <= rt.drawn_last && (rt.drawn_first < first || rt.drawn_last > last))
    return false;  // marks beyond the rows held: let a step sort them out
  const auto w = static_cast<std::size_t>(width);
  std::uint8_t* const marks = rt.row_changed.data();
  for (std::int64_t y = first; y <= last; ++y) {
    if ((marks[y] & kRowDrawn) == 0) continue;
    const auto offset = static_cast<std::size_t>(y) * w;
    if (std::memcmp(rt.pixels.data() + offset, shown + offset, w) != 0) {
      rt.drawn_first = static_cast<std::int32_t>(y);  // the rows before are settled
      return false;
    }
    marks[y] &= static_cast<std::uint8_t>(~kRowDrawn);
  }
  rt.drawn_first = 0;
  rt.drawn_last = -1;
  return true;
}

void look_for_changes(Runtime& rt) {
  RestWatch& watch = rt.rest;
  if (!watch.resting) return;
  const bool nothing_drawn = rt.drawn_first > rt.drawn_last;
  // A palette write ends the rest without comparing colours or rows, so the drawn marks stay as
  // they are.
  if (!rt.palette_changed &&
      (nothing_drawn || drawn_rows_as_shown(rt, watch.shown, watch.width, watch.height)))
    return;
  watch.resting = false;
  if (watch.wake) watch.wake();
}

}  // namespace fp
