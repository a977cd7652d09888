// The screen's pixels and what presentation needs to know of their changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace fp {

inline constexpr std::uint8_t kRowDrawn = 1;   // written since the last step: compared then
inline constexpr std::uint8_t kRowMarked = 2;  // marked by unlock_screen
inline constexpr std::int16_t kNoOneColour = -1;

struct ScreenPixels {
  // width x height palette indices, row after row (pitch == width).
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool open = false;  // set by open_screen
  std::int32_t bits_per_pixel = 8;
  Palette palette{};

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
  // The rows drawn on since the program's frame under way began (empty: first > last), which
  // frame_may_rest compares and then forgets (platform/present/frame_rest.h).
  std::int32_t frame_first = 0;
  std::int32_t frame_last = -1;
};

// The screen of the one runtime of the process (platform/runtime_fwd.h).
ScreenPixels& screen_pixels();

// The default 256-colour palette.
const Palette& default_palette();

}  // namespace fp
