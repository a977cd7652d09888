#include "platform/os/host.h"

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
  why = std::strerror(errno);
  return false;
}

std::string write_refusal(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
  if (std::filesystem::exists(status))
    return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  const std::filesystem::path parent = path.parent_path();
  if (access(parent.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return "";
}

void set_environment(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}

}  // namespace fp
