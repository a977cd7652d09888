#include <windows.h>

#include <string>

#include "platform/input/record_output.h"
#include "platform/os/system_message.h"

namespace fp {
namespace {

HANDLE handle_of(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace

// Files on Windows take their bytes at once: a write blocks only on a pipe whose reader
// stopped, and then it holds this writer's thread, never the window or the program.
bool RecordOutput::open(const std::filesystem::path& path, std::string& why) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    why = system_message(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

std::ptrdiff_t RecordOutput::write_some(const char* bytes, std::size_t size, std::string& why) {
  const DWORD chunk = size > 1u << 30 ? 1u << 30 : static_cast<DWORD>(size);
  DWORD written = 0;
  if (!WriteFile(handle_of(handle_), bytes, chunk, &written, nullptr)) {
    why = system_message(GetLastError());
    return -1;
  }
  return static_cast<std::ptrdiff_t>(written);
}

void RecordOutput::wait_writable(int ms) {
  Sleep(static_cast<DWORD>(ms));
}

bool RecordOutput::close(std::string& why) {
  if (handle_ == -1) return true;
  const bool closed = CloseHandle(handle_of(handle_)) != 0;
  if (!closed) why = system_message(GetLastError());
  handle_ = -1;
  return closed;
}

void RecordOutput::prepare_writer_thread() {}  // no signal for a closed pipe here

}  // namespace fp
