// Reading a headless script: one file per system (script_file.cpp, script_file_win32.cpp).
#pragma once

#include <optional>
#include <string>

namespace fp {

// The whole script into text, or why it cannot be had: only a regular file up to
// kMaxScriptBytes is read, so that a device or a pipe cannot feed it without end. On Windows
// the path's bytes are code page 1251, as every name of the program's.
std::optional<std::string> read_script_file(const char* path, std::string& text);

}  // namespace fp
