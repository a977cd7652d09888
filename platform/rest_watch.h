// A presentation thread that rests. While nothing the program draws changes the picture and
// no input comes, a window's presentation step finds nothing to do every period: the thread
// may then rest, waiting for input alone, instead of waking a hundred times a second. Meanwhile
// the program's thread looks, as it lets go of the frame lock, whether the rows it drew still
// equal what was presented, and at the first that does not it ends the rest and wakes the
// thread, which presents at once. The window shows what it would have shown; the steps that
// would have found nothing are not made.
//
// Only a few rows may be drawn a frame while resting (the toolbar's, on the main screen): a
// frame that redraws many (a dialog's) would make the program compare them every frame, so
// the presentation thread does not rest beside it (kRestRowsLimit).
#pragma once

#include <cstdint>
#include <functional>

namespace fp {

struct Runtime;

// Steps that draw more rows than this keep the presentation thread stepping.
inline constexpr std::int32_t kRestRowsLimit = 64;

struct RestWatch {
  bool resting = false;                 // set and cleared with the frame lock held
  const std::uint8_t* shown = nullptr;  // what was presented: width x height palette indices
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::function<void()> wake;  // called once, with the frame lock held, when a change is seen
};

// Compares the rows drawn since the last step or look with shown (width x height), and takes
// the drawn mark off every row that equals it. true: every drawn row equals it (none differs
// from what was presented). Caller holds the frame lock.
bool drawn_rows_as_shown(Runtime& rt, const std::uint8_t* shown, std::int32_t width,
                         std::int32_t height);

// While the presentation thread rests: ends the rest and wakes it if the screen now differs
// from what was presented (a drawn row, a palette write, another size). Called at each release
// of the frame lock's outermost level. Caller holds the frame lock.
void look_for_changes(Runtime& rt);

}  // namespace fp
