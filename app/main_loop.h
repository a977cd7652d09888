#pragma once

namespace fp {

inline constexpr const char* kFontFile = "font16";  // FONT_FILE

// Start-up, the frame loop until Esc, shutdown. Returns the exit status (0).
int run_program();

}  // namespace fp
