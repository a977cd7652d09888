// The X connection beneath SDL's x11 video driver, for the two things SDL offers no call for:
// ending the process cleanly when the display goes away, and sleeping on the connection until
// input arrives.
#pragma once

#include <SDL.h>

#include <chrono>

namespace fp {

// From now on the loss of any X connection of this process (its server killed or ended) ends
// the process at once: one line on stderr naming the display, exit status kDisplayLostStatus.
// Xlib's own handler calls exit(), which on the presentation thread runs the runtime's
// destructors there, and they join that very thread. Call before SDL opens the display.
void end_process_when_display_lost();
inline constexpr int kDisplayLostStatus = 1;

class X11Connection {
 public:
  X11Connection() = default;
  // The window's connection; none when the window is not on SDL's x11 driver.
  explicit X11Connection(SDL_Window* window);

  bool valid() const { return display_ != nullptr; }
  // Whether events wait on the client side already, read while waiting for a reply (an image
  // update's sync): the descriptor no longer says so. Reads without blocking what the socket
  // holds, one system call.
  bool events_pending() const;
  // Flushes what SDL has buffered for the server, then sleeps until the connection has
  // something to read (true) or until deadline (false).
  bool wait_readable(std::chrono::steady_clock::time_point deadline) const;

 private:
  void* display_ = nullptr;  // the Display*, owned by SDL
  int fd_ = -1;
};

}  // namespace fp
