// The headless back-end: no window, a virtual clock, and a C++ API for tests. sleep_ms(n)
// advances virtual time by n ms; every 10 virtual ms a presentation step runs exactly as the
// window's would (changed rows into the presented image, then pending input is applied).
// Under FONTPICK_SCRIPT=path it replays a script of timed input and captures (script mode).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fp::headless {

inline constexpr std::int32_t kPresentPeriodMs = 10;

// All of these act on the headless back-end of the current runtime; they do nothing (or
// return empty values) when the runtime has no open headless screen.

// Queued input, applied at the next presentation step, in the order given.
void move_mouse(std::int32_t x, std::int32_t y, std::int32_t buttons = 0);
void mouse_away();  // all five values -1
void press_key(const KeyCode& key);
void press_close_button();  // enqueues 0xFF 0x6B

// Advances virtual time by ms (as sleep_ms does), running the presentation steps that fall due.
void advance_ms(std::int32_t ms);
// Runs one presentation step now, regardless of the clock.
void present_now();

double virtual_seconds();
std::int64_t presentation_count();

// The presented frame as XRGB8888, width x height, row after row.
const std::vector<std::uint32_t>& presented();
std::uint32_t presented_pixel(std::int32_t x, std::int32_t y);

// Writes the presented frame as an RGB PNG. false on failure.
bool write_png(const std::string& path);

}  // namespace fp::headless
