// What the program's thread waits on while its frames rest (platform/present/frame_rest.h):
// another thread's wake (input delivered), a descriptor turning readable (a watched file's
// change), or a deadline. One form per system; where a form has none, a rest is never taken.
#pragma once

#include <chrono>

namespace fp {

class RestSignal {
 public:
  RestSignal();
  ~RestSignal();
  RestSignal(const RestSignal&) = delete;
  RestSignal& operator=(const RestSignal&) = delete;

  // Whether this system's form can wait at all.
  bool usable() const;
  // From any thread: ends the current wait, or the next one if none is under way.
  void wake();

  enum class Woken { wake, descriptor, deadline };
  // Waits for a wake (then taken), for fd (-1: none) to turn readable, or until deadline.
  Woken wait(std::chrono::steady_clock::time_point deadline, int fd);

 private:
  // The POSIX form's pipe (unused by the forms that wait another way).
  [[maybe_unused]] int read_fd_ = -1;
  [[maybe_unused]] int write_fd_ = -1;
};

}  // namespace fp
