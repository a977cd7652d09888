// The program-wide state of the dialog widgets. It lives for the whole run and the program
// never resets it; tests call reset_program_state() to start from the start-up values.
#pragma once

#include <cstdint>
#include <string>

#include "files/load_cache.h"

namespace fp {

extern std::int32_t g_text_cursor;  // bytes of the text before the cursor
extern double g_blink_time;         // timer_seconds of the last toggle; 0.0: not started
extern std::int32_t g_blink_on;     // 1 while the cursor is shown
extern std::string g_preview_name;  // the last non-empty name given to font_preview
extern std::string g_chosen_name;   // what the file dialog returned last
// The previewed file's bytes while it stays unwritten: its frames then only stat it.
extern LoadCache g_preview_file;

void reset_program_state();

}  // namespace fp
