/*
 * Keeps what the widgets must remember between calls, since each redraws from scratch.
 */
#include "widgets/program_state.h"

namespace fp {

std::int32_t g_text_cursor = 0;
double g_blink_time = 0.0;
std::int32_t g_blink_on = 1;
std::string g_preview_name;
std::string g_chosen_name;
LoadCache g_preview_file;

void reset_program_state() {
  g_text_cursor = 0;
  // Makes the next blink_cursor call take a new start time.
  g_blink_time = 0.0;
  g_blink_on = 1;
  g_preview_name.clear();
  g_chosen_name.clear();
  g_preview_file = LoadCache{};
}

}  // namespace fp
