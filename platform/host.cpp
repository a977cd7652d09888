/*
 * Wraps the POSIX and C library calls for arguments, paths, working directory, output files and
 * environment.
 */
#include "platform/host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fp {

// POSIX names files by bytes: the program's bytes are the names.

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path host_path(const std::string& name) {
  return std::filesystem::path(name);
}

std::string host_path_bytes(const std::filesystem::path& path) {
  return path.native();
}

bool change_directory(const std::string& name, std::string& why) {
  if (chdir(name.c_str()) == 0) return true;
  // Read errno at once: a later library call may overwrite it.
  why = std::strerror(errno);
  return false;
}

std::FILE* open_for_writing(const std::filesystem::path& path) {
  // Empties an existing file; null on failure, otherwise the caller closes it.
  return std::fopen(path.c_str(), "w");
}

void set_environment(const char* name, const std::string& value) {
  // setenv copies both strings; the 1 replaces a value already set.
  setenv(name, value.c_str(), 1);
}

}  // namespace fp
