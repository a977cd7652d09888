/*
 * Lets one thread sleep until another writes to a pipe, a given descriptor has an event, or a
 * deadline passes. wake() puts a byte in the pipe, where it stays until wait() drains it, so a
 * wake sent before the wait is kept.
 */
#include "platform/os/rest_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace fp {

RestSignal::RestSignal() {
  int fds[2] = {-1, -1};
  // Non-blocking ends keep wake() from stalling on a full pipe and let the draining read stop at
  // an empty one.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
}

RestSignal::~RestSignal() {
  if (read_fd_ >= 0) ::close(read_fd_);
  if (write_fd_ >= 0) ::close(write_fd_);
}

bool RestSignal::usable() const {
  return read_fd_ >= 0;
}

void RestSignal::wake() {
  if (write_fd_ < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake.
  while (::write(write_fd_, &byte, 1) < 0 && errno == EINTR) {
  }
}

RestSignal::Woken RestSignal::wait(std::chrono::steady_clock::time_point deadline, int fd) {
  pollfd fds[2] = {{read_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
  for (;;) {
    // Worked out anew each round, so an interrupted poll does not lengthen the wait.
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= left.zero()) return Woken::deadline;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // For example, 1.5 s left becomes 1 second and 500,000,000 nanoseconds.
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    const int ready = ::ppoll(fds, fd >= 0 ? 2 : 1, &timeout, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Woken::deadline;  // cannot wait: the caller looks again
    if (ready == 0) continue;               // the deadline; checked above
    if (fds[0].revents != 0) {
      char bytes[64];
      // Several wakes merge into one.
      while (::read(read_fd_, bytes, sizeof bytes) > 0) {
      }
      return Woken::wake;
    }
    return Woken::descriptor;
  }
}

}  // namespace fp
