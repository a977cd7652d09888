// The file a recording goes to, as the host system writes it: the writer is never held for
// long by a reader that stops taking it (a FIFO or a pipe), so it can give up. One file per
// system: record_output.cpp (POSIX), record_output_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fp {

class RecordOutput {
 public:
  // Creates or truncates the file; false with why set to the system's reason.
  bool open(const std::filesystem::path& path, std::string& why);
  // Writes some of the bytes: how many, 0 when the reader takes nothing just now, or -1 with
  // why set.
  std::ptrdiff_t write_some(const char* bytes, std::size_t size, std::string& why);
  // After a write of 0: waits at most ms for the reader to take more.
  void wait_writable(int ms);
  // Closes it; false with why when the last of it could not be written.
  bool close(std::string& why);
  bool is_open() const { return handle_ != -1; }
  // For the writing thread, once: a reader that closes its end makes a write fail, never
  // ends the process.
  static void prepare_writer_thread();

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace fp
