// A presentation thread that rests. While nothing the program draws changes the picture and
// no input comes, a window's presentation step finds nothing to do every period: the thread
// may then rest, waiting for input alone, instead of waking a hundred times a second. Meanwhile
// the program's thread makes the step's comparison itself, once a period at most: as it lets go
// of the frame lock, it compares the rows it drew (and the palette, if written) with what was
// presented, and at the first that differs it ends the rest and wakes the thread, which then
// presents. The window shows what the steps would have shown; the steps that would have found
// nothing are not made, and the rows the program keeps redrawing the same are compared in
// memory the program has just written.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace fp {

struct DrawingParts;  // platform/draw/drawing_parts.h

struct RestWatch {
  bool resting = false;                 // set and cleared with the frame lock held
  const std::uint8_t* shown = nullptr;  // what was presented: width x height palette indices
  std::int32_t width = 0;
  std::int32_t height = 0;
  const Palette* palette = nullptr;  // the colours it was presented in
  std::function<void()> wake;        // called once, with the frame lock held, at a change
  // The program's side compares no sooner than this, then a period later again.
  std::chrono::steady_clock::time_point next_look{};
  std::chrono::steady_clock::duration period{};
};

// Whether the screen still equals what was presented (shown: width x height indices in the
// colours of palette): compares the rows drawn since the last step or look, and takes the
// drawn mark off each row that equals it, and the palette's written flag off a palette that
// does. Caller holds the frame lock.
bool screen_as_shown(DrawingParts& rt, const std::uint8_t* shown, std::int32_t width,
                     std::int32_t height, const Palette& palette);

// While the presentation thread rests: once the look is due, ends the rest and wakes the
// thread if the screen differs from what was presented. Called at each release of the frame
// lock's outermost level. Caller holds the frame lock.
void look_for_changes(DrawingParts& rt);

}  // namespace fp
