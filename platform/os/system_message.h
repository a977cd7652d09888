// The system's own words for an error code, in one line of UTF-8: what the user's system would
// say, in its language. One file per system: system_message.cpp (errno through strerror),
// system_message_win32.cpp (a Win32 error code through FormatMessageW).
#pragma once

#include <string>

namespace fp {

std::string system_message(unsigned long code);

}  // namespace fp
