/*
 * Gives the program's start its arguments, environment paths, working directory and write check
 * through POSIX calls. The functions share no state of their own. Those that report a failure turn
 * errno into text, so no other call may come between the failing one and that reading.
 */
#include "platform/os/host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/system_message.h"

namespace fp {

// POSIX names files by bytes: the program's bytes are the names.

ProgramArguments program_arguments(int argc, char** argv) {
  ProgramArguments arguments;
  arguments.words.assign(argv, argv + argc);
  arguments.paths.assign(argv, argv + argc);
  return arguments;
}

std::filesystem::path environment_path(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives null, which a path must not be built from.
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

void set_environment_path(const char* name, const std::filesystem::path& value) {
  setenv(name, value.c_str(), 1);
}

bool change_directory(const std::filesystem::path& path, std::string& why) {
  if (chdir(path.c_str()) == 0) return true;
  why = system_message(static_cast<unsigned long>(errno));
  return false;
}

std::string write_refusal(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Tested first, because access can grant W_OK on a directory.
  if (std::filesystem::is_directory(status)) return system_message(EISDIR);
  if (std::filesystem::exists(status))
    return access(path.c_str(), W_OK) == 0 ? "" : system_message(static_cast<unsigned long>(errno));
  const std::filesystem::path parent = path.parent_path();
  // Making a new entry takes both write and search permission on the directory.
  if (access(parent.c_str(), W_OK | X_OK) != 0)
    return system_message(static_cast<unsigned long>(errno));
  return "";
}

}  // namespace fp
