// All state of the graphics runtime, in one object that tests can replace with a fresh one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/input/input_state.h"
#include "platform/input/key_queue.h"
#include "platform/present/frame_rest.h"
#include "platform/present/rest_watch.h"
#include "platform/screen.h"
#include "platform/text/text_font.h"
#include "platform/types.h"

namespace fp {

// The view set by set_view. x1..y2 is the clip rectangle in screen pixels, inclusive and
// inside the screen; it is empty (x1 > x2 or y1 > y2) when the view lies wholly off-screen.
// left..bottom is the rectangle as given, corners ordered but not clipped: its top-left corner
// is the drawing origin and its size is what a logical window is scaled to.
struct ViewState {
  bool active = false;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The logical window set by set_window over the view (or the screen).
struct WindowState {
  bool active = false;
  bool screen_oriented = true;  // y grows downward; otherwise upward
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

class Backend;              // platform/backend.h
class InputRecorder;        // platform/input/input_recorder.h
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

  // The screen: width x height palette indices, row after row (pitch == width).
  bool screen_open = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bits_per_pixel = 8;
  std::vector<std::uint8_t> pixels;
  std::int32_t foreground = 15;
  std::int32_t background = 0;
  Palette palette{};

  ViewState view;
  WindowState window;

  // The three built-in text fonts; their glyph tables lie back to back in font_block.
  bool fonts_filled = false;  // filled once, at the first open_screen, never again
  std::array<std::uint8_t, kFontBlockSize> font_block{};
  std::array<TextFont, 3> text_fonts{};
  std::int32_t current_font = 2;  // index into text_fonts
  // Counts the glyph table's hand-outs for writing (glyph_table()): a drawing remembered
  // before one may show glyphs that have changed since.
  std::uint64_t glyph_writes = 0;

  // Drawings the screen still shows as drawn, until an operation writes into their areas.
  std::unique_ptr<RememberedDrawings> remembered;

  // Change tracking for presentation: per row, kRowDrawn when a drawing operation wrote it
  // since the last step and kRowMarked when unlock_screen marked it; whether any palette entry
  // changed (which recolours every row).
  std::vector<std::uint8_t> row_changed;
  // The rows that may hold kRowDrawn lie in drawn_first..drawn_last (empty: first > last).
  std::int32_t drawn_first = 0;
  std::int32_t drawn_last = -1;
  bool palette_changed = true;
  // Per row, the one colour that the whole row is known to hold, or kNoOneColour. Set only by a
  // whole-row fill and cleared by every other write, so a fill of a row that already holds its
  // colour alone (the main loop's wipe, every frame) writes and marks nothing.
  std::vector<std::int16_t> row_one_colour;

  // The frame lock: held by each drawing operation and across lock_screen ... unlock_screen.
  std::recursive_mutex frame_mutex;
  std::int32_t lock_depth = 0;  // levels held through lock_screen by the program's thread
  // The thread that holds those levels, set and cleared while it holds the lock: a drawing
  // operation inside a bracket need not lock again (with_frame_lock).
  std::atomic<std::thread::id> bracket_owner{};
  // While the window's presentation thread rests (platform/present/rest_watch.h).
  RestWatch rest;
  // The program's frames: whether one may sleep on until its input moves.
  FrameRest frame_rest;

  KeyQueue keys;
  InputState input;  // the pointer and what the back-end reported, turned into the reading
  // With --record: told about the input of every presentation step.
  std::unique_ptr<InputRecorder> recorder;

  std::unique_ptr<Listing> listing;
};

// Runs op, one operation, with the frame lock held: taken, unless the calling thread already
// holds it through lock_screen (every operation of a bracketed frame, dozens a frame, would
// lock it again). Then, before letting go of a lock it took, it makes the rest's comparison as
// a step of its own (look_for_changes, platform/present/rest_watch.h): while the presentation
// thread rests, what op drew may end the rest. Returns what op returns.
template <typename Op>
auto with_frame_lock(Runtime& rt, Op op) {
  if (rt.bracket_owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) return op();
  rt.frame_mutex.lock();
  try {
    if constexpr (std::is_void_v<decltype(op())>) {
      op();
      if (rt.rest.resting) look_for_changes(rt);
      rt.frame_mutex.unlock();
    } else {
      auto result = op();
      if (rt.rest.resting) look_for_changes(rt);
      rt.frame_mutex.unlock();
      return result;
    }
  } catch (...) {
    rt.frame_mutex.unlock();  // an operation that throws lets go of the lock all the same
    throw;
  }
}

// The one runtime of the process.
Runtime& runtime();
// Stops the back-end and replaces the runtime with a fresh one (tests; program end).
void reset_runtime(std::string_view backend_name = {});

inline constexpr std::uint8_t kRowDrawn = 1;   // written since the last step: compared then
inline constexpr std::uint8_t kRowMarked = 2;  // marked by unlock_screen
inline constexpr std::int16_t kNoOneColour = -1;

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
  if (first < rt.drawn_first || rt.drawn_first > rt.drawn_last) rt.drawn_first = first;
  if (last > rt.drawn_last) rt.drawn_last = last;
}

// The default 256-colour palette.
const Palette& default_palette();

}  // namespace fp
