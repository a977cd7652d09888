// Opening the screen, text rows, the frame lock and the palette.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace fp {

// A width x height screen at bits_per_pixel (8 is the one supported depth; others give 1).
// Afterwards every pixel is 0, the palette is the default, foreground 15, background 0, no
// view or window, and the built-in glyphs fill the text fonts (the first time only).
// Result 1 when no window can be had: the screen still exists in memory and drawing works.
std::int32_t open_screen(std::int32_t width, std::int32_t height, std::int32_t bits_per_pixel,
                         std::int32_t pages, bool windowed, std::int32_t refresh_rate);

// Why the last open_screen got no window (no display, the display's own message, ...), for
// the program to tell; empty when it got one.
std::string why_no_window();

// The screen in words (code page 1251; a line per part, split by '\n'), for a screen reader:
// handed to the back-end when it differs from the last, so a caller may give it every frame.
void describe_screen(std::string_view text);

// How a window back-end shows the screen, taken at the next open_screen. The screen itself
// keeps the size it is opened with; only the picture on the display changes.
struct DisplayOptions {
  std::int32_t scale = 1;   // each screen pixel as a scale x scale block; 0: the largest that fits
  bool fullscreen = false;  // fill the display, the picture centred on black
  // Typed letters code page 437 lacks and code page 1251 has (Cyrillic) arrive as their
  // code-page-1251 bytes, instead of not at all (--keys cp1251).
  bool cp1251_letters = false;
};
void set_display_options(const DisplayOptions& options);

// The text font becomes the one whose glyph height is height / rows (8, 14 or 16; otherwise
// result 1 and nothing changes); the view is reset and the screen cleared. Columns are kept.
std::int32_t set_text_rows(std::optional<std::int32_t> columns, std::int32_t rows);

// One level of the frame lock. unlock_screen first marks rows first..last as changed
// (-1, -1: the whole screen). The screen is presented only while no level is held.
void lock_screen();
void unlock_screen(std::int32_t first_row, std::int32_t last_row);

// Replaces palette entries first .. first + colours.size() - 1 (those inside 0..255) and marks
// the palette changed, so the next presentation sends all 256 entries.
void set_palette_entries(std::int32_t first, std::span<const Rgb> colours);

// The 8 x 16 glyph table (4096 bytes) inside the text-font block, at offset 5632. Write it
// before drawing on: drawings remembered before the call count as changed, later writes
// through an older span go unnoticed (platform/draw/remembered_drawing.h).
std::span<std::uint8_t, 4096> glyph_table();

}  // namespace fp
