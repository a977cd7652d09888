/*
 * Turns one report of written pixels into updates of the shared screen state. The report first
 * goes to the remembered drawings, then its rows are clamped, flagged, merged into two drawn
 * ranges and given their known colour.
 */
#include "platform/draw/drawing_parts.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/remembered_records.h"

namespace fp {

namespace {

// Widens the ranges of rows that may be marked drawn, for presentation and for the frame under
// way, to first..last.
void note_drawn(ScreenPixels& screen, std::int32_t first, std::int32_t last) {
  // First above last means an empty range, tested before last moves: from 0..-1, marking 5..9
  // gives 5..9, where a plain minimum would keep 0.
  if (screen.frame_first > screen.frame_last || first < screen.frame_first)
    screen.frame_first = first;
  if (last > screen.frame_last) screen.frame_last = last;
  if (first < screen.drawn_first || screen.drawn_first > screen.drawn_last)
    screen.drawn_first = first;
  if (last > screen.drawn_last) screen.drawn_last = last;
}

}  // namespace

DrawingParts::DrawingParts() : remembered(std::make_unique<RememberedDrawings>()) {}

// Defined here because unique_ptr needs the complete RememberedDrawings to delete it, and the
// header only declares that type.
DrawingParts::~DrawingParts() = default;

void mark_rows_changed(DrawingParts& rt, std::int32_t first, std::int32_t last,
                       std::int64_t x_first, std::int64_t x_last, std::int16_t one_colour) {
  // Gets the rows unclamped and before the early return below.
  note_written(rt, x_first, first, x_last, last);
  const std::int64_t rows = static_cast<std::int64_t>(rt.screen.row_changed.size());
  const std::int64_t from = std::max<std::int64_t>(first, 0);
  const std::int64_t to = std::min<std::int64_t>(last, rows - 1);
  if (from > to) return;
  const auto count = static_cast<std::size_t>(to - from + 1);
  // One memset each: a store per byte reloaded the vector's pointer after every store.
  std::memset(rt.screen.row_changed.data() + from, kRowDrawn | kRowMarked, count);
  note_drawn(rt.screen, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
  const std::size_t colours = rt.screen.row_one_colour.size();
  // Checked first so that the unsigned subtraction cannot wrap. With 475 colour entries, rows
  // 470..479 update only 5.
  if (static_cast<std::size_t>(from) < colours) {
    const std::size_t known = std::min(count, colours - static_cast<std::size_t>(from));
    std::int16_t* const colour = rt.screen.row_one_colour.data() + from;
    if (one_colour == kNoOneColour) {
      static_assert(kNoOneColour == -1, "cleared by setting every byte");
      std::memset(colour, 0xFF, known * sizeof(std::int16_t));
    } else {
      std::fill_n(colour, known, one_colour);
    }
  }
}

}  // namespace fp
