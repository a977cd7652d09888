// The X connection beneath SDL's x11 video driver, for what SDL offers no call for: ending the
// process cleanly when the display goes away, sleeping on the connection until input arrives,
// and bounding the input SDL's event pump takes in one step.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace fp {

// From now on the loss of any X connection of this process (its server killed or ended) ends
// the process at once: one line on stderr naming the display (lost_display.h).
// Xlib's own handler calls exit(), which on the presentation thread runs the runtime's
// destructors there, and they join that very thread. A protocol error that concerns the
// window (another client destroyed it, say) ends it the same way; harmless ones are ignored.
// Call before SDL opens the display.
void end_process_when_display_lost();

// Whether a window manager runs on the window's X display (one that says so on the root window,
// as every current one does): only then will a frame appear around the window. False when the
// window is not on SDL's x11 driver.
bool window_manager_running(SDL_Window* window);

// SDL takes a size it asked for as the window's own, and a window manager that refuses the
// request (a tiling one: i3) answers with a configure of the size the window keeps, which SDL
// drops as nothing new. So the window's configures are watched as they are read, from
// watch_window_size (once the window exists) on; note_size_request marks a request about to
// be made, and size_configured_after_request tells the size of the last configure the server
// sent after it. Nothing happens when the window is not on SDL's x11 driver.
void watch_window_size(SDL_Window* window);
void note_size_request(SDL_Window* window);
bool size_configured_after_request(SDL_Window* window, int& width, int& height);
// The screen's new size once it changed (RandR), once; SDL 2.26 keeps the display's old one.
bool screen_resized(SDL_Window* window, int& width, int& height);
// Moves and sizes the window on the server itself, where SDL would not (full screen without a
// window manager); SDL learns the size from the configure that follows.
bool x11_move_resize(SDL_Window* window, int x, int y, int width, int height);

class X11Connection {
 public:
  X11Connection();
  // The window's connection; none (valid() false) when the window is not on SDL's x11 driver.
  explicit X11Connection(SDL_Window* window);
  ~X11Connection();  // takes its hold off the connection
  X11Connection(X11Connection&&) noexcept;
  X11Connection& operator=(X11Connection&&) noexcept;

  bool valid() const;

  // SDL's x11 pump reads every event the server has sent, and for each key release it looks
  // through all events queued (for a key repeat): under a flood of input that queue grows
  // without end and each look takes longer. So input events (keys, buttons, motion, crossing,
  // focus) pass into Xlib's queue only up to an allowance per step; the rest are held back, in
  // order, for the next steps. start_step sets the allowance and passes the oldest held events
  // first; release_held passes more while the allowance lasts. Both return how many passed.
  // Under a flood (a few steps' allowance held) with no button or crossing held, the
  // newest motion passes first, ahead of the held keys, so that the pointer's place is never
  // a pass of the whole hold behind.
  std::size_t start_step(std::size_t allowance);
  std::size_t release_held();
  std::size_t held() const;
  std::size_t allowance() const;

  // Whether events wait on the client side already, read while waiting for a reply (an image
  // update's sync): the descriptor no longer says so. Reads without blocking what the socket
  // holds, one system call.
  bool events_pending() const;
  // Flushes what SDL left buffered for the server, if anything, then sleeps until the
  // connection has something to read (true) or until deadline (false).
  bool wait_readable(std::chrono::steady_clock::time_point deadline) const;
  // The same, and also ends when the descriptor wake_fd (>= 0) becomes readable.
  enum class Woken { deadline, input, wake };
  Woken wait(std::chrono::steady_clock::time_point deadline, int wake_fd) const;

  struct Hold;

 private:
  std::unique_ptr<Hold> hold_;
};

}  // namespace fp
