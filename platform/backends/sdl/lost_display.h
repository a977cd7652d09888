// Ending the process when the display goes away: one line, the same for every kind of
// display, and a status of its own.
#pragma once

namespace fp {

inline constexpr int kDisplayLostStatus = 1;

// Writes "fontpick: lost the connection to <what>" on stderr without stdio and ends the process
// with kDisplayLostStatus, without running a destructor or an atexit handler: it may run on
// whichever thread met the broken connection, with whatever locks it holds, and the runtime's
// destructors would join the presentation thread. Nothing is lost by that: the program writes
// no file. what is shown as far as it is printable ASCII.
[[noreturn]] void end_process_display_lost(const char* what);

}  // namespace fp
