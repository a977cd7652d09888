// What the program's start needs from the host system beyond the runtime: file paths made from
// the program's code-page-1251 bytes (on Windows through platform/os/file_names.h), the working
// directory, a file to write, the environment. One file per system: host.cpp, host_win32.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fp {

// The program's arguments, its name first, as the program's bytes: POSIX's as given; Windows'
// from its UTF-16 command line (the narrow argv is in the system's ANSI code page, which need
// not be 1251).
std::vector<std::string> program_arguments(int argc, char** argv);
// The path the host names by these bytes.
std::filesystem::path host_path(const std::string& name);
// The path's name as the program's bytes (the inverse of host_path).
std::string host_path_bytes(const std::filesystem::path& path);
// Makes the directory the working directory; false with why set to the system's reason.
bool change_directory(const std::string& name, std::string& why);
// Why the path cannot be written (made or replaced), found without touching it; empty when it
// can: a file that will be opened only later is checked before anything starts.
std::string write_refusal(const std::filesystem::path& path);
// Sets an environment variable of this process.
void set_environment(const char* name, const std::string& value);

}  // namespace fp
