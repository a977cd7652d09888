// The headless back-end: no window, a virtual clock, and a C++ API for tests. sleep_ms(n)
// advances virtual time by n ms; every 10 virtual ms a presentation step runs exactly as the
// window's would (changed rows into the presented image, then pending input is applied). In
// script mode a frame's sleep may rest on (platform/present/frame_rest.h), the clock advancing
// a millisecond at a time as the literal loop's frames would, none of them run.
// Under FONTPICK_SCRIPT=path it replays a script of timed input and captures (script mode;
// the commands are listed in headless_script.h beside this file).
//
// The virtual clock starts at 1000 s (timer_seconds() == 1000.0 right after open_screen), so
// code that takes 0.0 for "not started yet" never sees it. Steps run when virtual time crosses
// a multiple of 10 ms counted from that start. This back-end runs on the program's own thread:
// a step that falls due while the program holds the frame lock (lock_screen) is deferred, and
// the deferred steps run as one at the next sleep_ms / advance_ms that finds the lock free.
// 60 virtual seconds after the script's last line (after the start when there is no script)
// the back-end ends the process with exit status 124, so that no headless run can hang (a
// recording without its end line says there that it was cut off: its program never ended); a
// malformed script ends it at open_screen with a message on stderr and status 2, and a capture
// that cannot be written ends it at once with a message and status 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fp::headless {

inline constexpr std::int32_t kPresentPeriodMs = 10;

// All of these act on the headless back-end of the current runtime; they do nothing (or
// return empty values) when the runtime has no open headless screen.

// Queued input, applied at the next presentation step, in the order given. A pointer put
// outside the client area reads as away.
void move_mouse(std::int32_t x, std::int32_t y, std::int32_t buttons = 0);
void mouse_away();  // all five values -1
void press_key(const KeyCode& key);
void press_close_button();  // enqueues 0xFF 0x6B

// Advances virtual time by ms (as sleep_ms does), running the presentation steps that fall due.
void advance_ms(std::int32_t ms);
// Runs one presentation step now, regardless of the clock (deferred while locked).
void present_now();

double virtual_seconds();  // what timer_seconds() reads; 1000.0 at the start
std::int64_t presentation_count();

// The presented frame as XRGB8888, width x height, row after row.
const std::vector<std::uint32_t>& presented();
std::uint32_t presented_pixel(std::int32_t x, std::int32_t y);

// Writes the presented frame as an RGB PNG. false on failure.
bool write_png(const std::string& path);

}  // namespace fp::headless
