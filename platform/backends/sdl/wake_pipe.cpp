/*
 * Wakes a polling thread through a pipe whose ends are both non-blocking, so signal can't stall on
 * a full pipe.
 */
#include "platform/backends/sdl/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace fp {

WakePipe::WakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
}

WakePipe::~WakePipe() {
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0) close(write_fd_);
}

void WakePipe::signal() const {
  if (write_fd_ < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(write_fd_, &byte, 1);
}

void WakePipe::drain() const {
  if (read_fd_ < 0) return;
  char bytes[64];
  // Once the pipe is empty, read fails instead of waiting, which ends the loop.
  while (read(read_fd_, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace fp
