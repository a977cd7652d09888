// What the program's start needs from the host system beyond the runtime: the arguments both as
// the program's bytes and as the host's own paths, the working directory, a file to write, the
// environment. One file per system: host.cpp, host_win32.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace fp {

// The program's arguments, its name first. words are the program's bytes: POSIX's as given;
// Windows' from its UTF-16 command line (the narrow argv is in the system's ANSI code page,
// which need not be 1251), each character code page 1251 lacks as '?'. paths are the same
// words as the host names files, so that a directory or file named on the command line is the
// one the user meant, whatever its characters.
struct ProgramArguments {
  std::vector<std::string> words;
  std::vector<std::filesystem::path> paths;

  // The path the text of word `word` names from its character `from` on (after an ASCII
  // prefix such as "--record="); empty when there is no such word.
  std::filesystem::path path(std::size_t word, std::size_t from = 0) const {
    if (word >= paths.size()) return {};
    const auto& native = paths[word].native();
    return from < native.size() ? std::filesystem::path(native.substr(from))
                                : std::filesystem::path();
  }
};
ProgramArguments program_arguments(int argc, char** argv);

// The path an environment variable names, as the host names files (on Windows its UTF-16
// value); empty when it is unset or empty.
std::filesystem::path environment_path(const char* name);
// Sets an environment variable of this process to a path.
void set_environment_path(const char* name, const std::filesystem::path& value);

// Makes the directory the working directory; false with why set to the system's reason.
bool change_directory(const std::filesystem::path& path, std::string& why);
// Why the path cannot be written (made or replaced), found without touching it; empty when it
// can: a file that will be opened only later is checked before anything starts.
std::string write_refusal(const std::filesystem::path& path);

}  // namespace fp
