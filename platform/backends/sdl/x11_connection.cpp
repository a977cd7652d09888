#include "platform/backends/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace fp {
namespace {

Display* as_display(void* display) {
  return static_cast<Display*>(display);
}

// Runs on whichever thread met the broken connection, with whatever locks it holds: it writes
// one line without stdio and ends the process without running a destructor or an atexit
// handler. Nothing is lost by that: the program writes no file.
int display_lost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  char line[256];
  const int length =
      std::snprintf(line, sizeof line, "fontpick: lost the connection to display %s\n",
                    name != nullptr && *name != '\0' ? name : "(unnamed)");
  if (length > 0) {
    const auto size = static_cast<std::size_t>(length) < sizeof line
                          ? static_cast<std::size_t>(length)
                          : sizeof line - 1;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
  }
  _exit(kDisplayLostStatus);
}

}  // namespace

void end_process_when_display_lost() {
  XSetIOErrorHandler(display_lost);
}

X11Connection::X11Connection(SDL_Window* window) {
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  if (info.info.x11.display == nullptr) return;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
}

bool X11Connection::events_pending() const {
  return valid() && XEventsQueued(as_display(display_), QueuedAfterReading) > 0;
}

bool X11Connection::wait_readable(std::chrono::steady_clock::time_point deadline) const {
  if (!valid()) return false;
  XFlush(as_display(display_));
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    pollfd watched{fd_, POLLIN, 0};
    const int ready = ppoll(&watched, 1, &timeout, nullptr);
    if (ready > 0) return true;  // input, or a hang-up: the next read reports it
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace fp
