#pragma once

#include <optional>
#include <string>

namespace fp {

inline constexpr const char* kFontFile = "font16";  // FONT_FILE

inline constexpr int kNoWindowStatus = 1;  // the screen got no window at all

// Start-up, the frame loop until Esc, shutdown. Returns the exit status: 0, or
// kNoWindowStatus (after one line on stderr) when no window could be opened.
// With `picked` given (--pick), the first closing of the dialog ends the run too: confirmed,
// *picked holds the name in the text field; cancelled or Esc, anywhere, it stays empty.
int run_program(std::optional<std::string>* picked = nullptr);

}  // namespace fp
