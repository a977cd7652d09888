// All state of the graphics runtime, in one object that tests can replace with a fresh one; it
// holds its parts by value, so drawing reaches them without a pointer between.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "platform/draw/draw_state.h"
#include "platform/draw/screen_pixels.h"
#include "platform/input/input_parts.h"
#include "platform/present/frame_lock.h"
#include "platform/present/frame_rest.h"
#include "platform/screen.h"
#include "platform/types.h"

namespace fp {

class Backend;              // platform/backend.h
struct Listing;             // platform/os/listing.h
struct RememberedDrawings;  // platform/draw/remembered_records.h

struct Runtime {
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  std::string backend_name;  // a name from backend_list(); empty: chosen as make_backend says
  std::unique_ptr<Backend> backend;  // set by open_screen
  std::string no_window_reason;      // why the last open_screen got no window; empty if it did
  std::string screen_description;    // what describe_screen was given last
  DisplayOptions display;            // how a window shows the screen

  // The screen: its pixels and their change tracking.
  bool screen_open = false;
  std::int32_t bits_per_pixel = 8;
  ScreenPixels screen;
  // What drawing operations draw with.
  DrawState draw;

  // Drawings the screen still shows as drawn, until an operation writes into their areas.
  std::unique_ptr<RememberedDrawings> remembered;

  FrameLock lock;
  // The program's frames: whether one may sleep on until its input moves.
  FrameRest frame_rest;

  InputParts input;

  std::unique_ptr<Listing> listing;
};

// Runs op, one operation, with the frame lock held: taken, unless the calling thread already
// holds it through lock_screen (every operation of a bracketed frame, dozens a frame, would
// lock it again). Then, before letting go of a lock it took, it makes the rest's comparison as
// a step of its own (look_for_changes, platform/present/rest_watch.h): while the presentation
// thread rests, what op drew may end the rest. Returns what op returns.
template <typename Op>
auto with_frame_lock(Runtime& rt, Op op) {
  if (rt.lock.bracket_owner.load(std::memory_order_relaxed) == std::this_thread::get_id())
    return op();
  rt.lock.frame_mutex.lock();
  try {
    if constexpr (std::is_void_v<decltype(op())>) {
      op();
      if (rt.lock.rest.resting) look_for_changes(rt);
      rt.lock.frame_mutex.unlock();
    } else {
      auto result = op();
      if (rt.lock.rest.resting) look_for_changes(rt);
      rt.lock.frame_mutex.unlock();
      return result;
    }
  } catch (...) {
    rt.lock.frame_mutex.unlock();  // an operation that throws lets go of the lock all the same
    throw;
  }
}

// The one runtime of the process.
Runtime& runtime();
// Stops the back-end and replaces the runtime with a fresh one (tests; program end).
void reset_runtime(std::string_view backend_name = {});

// Every write to the screen's pixels reports what it wrote here, and only here, so that each
// duty of a write is done in one place: rows first..last (clamped to the screen) are marked as
// drawn on, the range of drawn rows widened, the rows known to hold one_colour alone
// (kNoOneColour: to hold an unknown mix), and the remembered drawings whose areas meet columns
// x_first..x_last of them (the whole row unless given) forgotten. Caller holds the frame lock.
void mark_rows_changed(Runtime& rt, std::int32_t first, std::int32_t last, std::int64_t x_first = 0,
                       std::int64_t x_last = std::numeric_limits<std::int64_t>::max(),
                       std::int16_t one_colour = kNoOneColour);

// Pixels x1..x2 of rows y1..y2 were written: remembered drawings over them are forgotten, and a
// drawing under way for remembering takes them into its box (platform/draw/remembered_drawing.cpp).
void note_written(Runtime& rt, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

// The characters of text are drawn from the current font: a drawing under way for remembering
// depends on their glyphs (platform/draw/remembered_drawing.cpp).
void note_glyphs_drawn(Runtime& rt, std::string_view text);

// Widens the range of rows that may be marked drawn to first..last.
inline void note_drawn(Runtime& rt, std::int32_t first, std::int32_t last) {
  rt.frame_rest.note_rows(first, last);
  if (first < rt.screen.drawn_first || rt.screen.drawn_first > rt.screen.drawn_last)
    rt.screen.drawn_first = first;
  if (last > rt.screen.drawn_last) rt.screen.drawn_last = last;
}

// The default 256-colour palette.
const Palette& default_palette();

}  // namespace fp
