#pragma once

namespace fp {

inline constexpr const char* kFontFile = "font16";  // FONT_FILE

inline constexpr int kNoWindowStatus = 1;  // the screen got no window at all

// Start-up, the frame loop until Esc, shutdown. Returns the exit status: 0, or
// kNoWindowStatus (after one line on stderr) when no window could be opened.
int run_program();

}  // namespace fp
