// The parts of the runtime that drawing operations use: the screen, what they draw with, the
// drawings remembered as still shown, and the frame lock they hold. Runtime (platform/runtime.h)
// is made of them and the parts drawing never touches (input, back-end, listing, the frame's
// rest), so a unit that only draws includes this header, not the whole runtime, and the same
// object reaches them at the same offsets, without a pointer between.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>

#include "platform/draw/draw_state.h"
#include "platform/draw/screen_pixels.h"
#include "platform/present/frame_lock.h"
#include "platform/present/rest_watch.h"

namespace fp {

struct RememberedDrawings;  // platform/draw/remembered_records.h

struct DrawingParts {
  DrawingParts();
  ~DrawingParts();
  DrawingParts(const DrawingParts&) = delete;
  DrawingParts& operator=(const DrawingParts&) = delete;

  // The screen: its pixels and their change tracking.
  ScreenPixels screen;
  // What drawing operations draw with.
  DrawState draw;
  // Drawings the screen still shows as drawn, until an operation writes into their areas.
  std::unique_ptr<RememberedDrawings> remembered;
  FrameLock lock;
};

// The drawing parts of the one runtime of the process (runtime(), platform/runtime_fwd.h).
DrawingParts& drawing_parts();

// Runs op, one operation, with the frame lock held: taken, unless the calling thread already
// holds it through lock_screen (every operation of a bracketed frame, dozens a frame, would
// lock it again). Then, before letting go of a lock it took, it makes the rest's comparison as
// a step of its own (look_for_changes, platform/present/rest_watch.h): while the presentation
// thread rests, what op drew may end the rest. Returns what op returns.
template <typename Op>
auto with_frame_lock(DrawingParts& rt, Op op) {
  if (rt.lock.bracket_owner.load(std::memory_order_relaxed) == std::this_thread::get_id())
    return op();
  // Let go after the comparison, and also when op throws.
  std::unique_lock lock(rt.lock.frame_mutex);
  if constexpr (std::is_void_v<decltype(op())>) {
    op();
    if (rt.lock.rest.resting) look_for_changes(rt);
  } else {
    auto result = op();
    if (rt.lock.rest.resting) look_for_changes(rt);
    return result;
  }
}

// Every write to the screen's pixels reports what it wrote here, and only here, so that each
// duty of a write is done in one place: rows first..last (clamped to the screen) are marked as
// drawn on, the ranges of drawn rows widened, the rows known to hold one_colour alone
// (kNoOneColour: to hold an unknown mix), and the remembered drawings whose areas meet columns
// x_first..x_last of them (the whole row unless given) forgotten. Caller holds the frame lock.
void mark_rows_changed(DrawingParts& rt, std::int32_t first, std::int32_t last,
                       std::int64_t x_first = 0,
                       std::int64_t x_last = std::numeric_limits<std::int64_t>::max(),
                       std::int16_t one_colour = kNoOneColour);

// Pixels x1..x2 of rows y1..y2 were written: remembered drawings over them are forgotten, and a
// drawing under way for remembering takes them into its box (platform/draw/remembered_drawing.cpp).
void note_written(DrawingParts& rt, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                  std::int64_t y2);

// The characters of text are drawn from the current font: a drawing under way for remembering
// depends on their glyphs (platform/draw/remembered_drawing.cpp).
void note_glyphs_drawn(DrawingParts& rt, std::string_view text);

}  // namespace fp
