// A pipe that wakes the presentation thread from its wait on the X connection: any thread
// signals, the waiting thread polls the read end beside the connection, then drains it.
#pragma once

namespace fp {

class WakePipe {
 public:
  WakePipe();  // without a pipe (none could be made) read_fd() is -1 and signal does nothing
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int read_fd() const { return read_fd_; }
  // Async-signal-safe and lock-free: one write of one byte, dropped when the pipe is full
  // (it then wakes the reader anyway).
  void signal() const;
  // Reads what the signals left, without blocking.
  void drain() const;

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

}  // namespace fp
