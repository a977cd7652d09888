#include "platform/input/record_output.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fp {

bool RecordOutput::open(const std::filesystem::path& path, std::string& why) {
  // Non-blocking: a FIFO without a reader fails at once rather than holding up start-up, and a
  // full pipe makes the writer wait in poll, where it can give up.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  handle_ = fd;
  return true;
}

std::ptrdiff_t RecordOutput::write_some(const char* bytes, std::size_t size, std::string& why) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes, size);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    why = n < 0 ? std::strerror(errno) : "nothing could be written";
    return -1;
  }
}

void RecordOutput::wait_writable(int ms) {
  pollfd watched{static_cast<int>(handle_), POLLOUT, 0};
  poll(&watched, 1, ms);
}

bool RecordOutput::close(std::string& why) {
  if (handle_ == -1) return true;
  const bool closed = ::close(static_cast<int>(handle_)) == 0;
  if (!closed) why = std::strerror(errno);
  handle_ = -1;
  return closed;
}

void RecordOutput::prepare_writer_thread() {
  // A reader that closes its end must not end the program with SIGPIPE: write reports EPIPE.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}

}  // namespace fp
