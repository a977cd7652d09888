// The Wayland connection beneath SDL's wayland video driver, for what SDL tells only as a quit
// event (that the compositor has gone) and what it offers no call for: sleeping on the
// connection until the compositor sends something.
#pragma once

#include <SDL.h>

#include <chrono>

#include "platform/backends/sdl/x11_connection.h"

struct wl_display;

namespace fp {

// Ends the process as a lost X display does (lost_display.h) when the window is on SDL's
// wayland driver and its connection has failed; returns otherwise. SDL reports a broken
// connection as SDL_QUIT, once, and keeps running without a display: call it on SDL_QUIT.
void end_process_if_wayland_lost(SDL_Window* window);

class WaylandConnection {
 public:
  WaylandConnection() = default;
  // The window's connection; none (valid() false) when the window is not on SDL's wayland
  // driver.
  explicit WaylandConnection(SDL_Window* window);

  bool valid() const { return display_ != nullptr; }
  // Whether a pump has work: events for SDL wait (read now from the socket, or before), the
  // connection has broken, or a key is held down, whose repeats SDL makes itself on its pumps.
  // Flushes the requests SDL left buffered; what the socket holds is read into its queues.
  bool news() const;
  // Flushes the requests, then sleeps until the compositor sends something or the connection
  // breaks (input: the next pump takes it), wake_fd (>= 0) becomes readable (wake), or
  // deadline. Returns input at once when events wait already.
  X11Connection::Woken wait(std::chrono::steady_clock::time_point deadline, int wake_fd) const;

 private:
  wl_display* display_ = nullptr;
};

}  // namespace fp
