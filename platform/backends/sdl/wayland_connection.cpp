#include "platform/backends/sdl/wayland_connection.h"

#include <poll.h>
#include <wayland-client-core.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <SDL_syswm.h>

#include "platform/backends/sdl/lost_display.h"

namespace fp {

void end_process_if_wayland_lost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr)
    return;
  // Set once a read or a dispatch met the closed socket or a protocol error.
  if (wl_display_get_error(info.info.wl.display) == 0) return;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const std::string what =
      std::string("Wayland display ") + (name != nullptr && *name != '\0' ? name : "wayland-0");
  end_process_display_lost(what.c_str());
}

WaylandConnection::WaylandConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_WAYLAND)
    display_ = info.info.wl.display;
}

bool WaylandConnection::news() const {
  if (display_ == nullptr) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int i = 0; keys != nullptr && i < count; ++i)
    if (keys[i] != 0) return true;
  // Events already queued for SDL make a read impossible until dispatched.
  if (wl_display_prepare_read(display_) != 0) return true;
  // What SDL asked of the compositor meanwhile goes out without a pump; nothing to send costs
  // no system call.
  wl_display_flush(display_);
  pollfd watched{wl_display_get_fd(display_), POLLIN, 0};
  const int ready = poll(&watched, 1, 0);
  if (ready == 0) {
    wl_display_cancel_read(display_);
    return false;
  }
  if (ready < 0 || (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    wl_display_cancel_read(display_);
    return true;  // the pump reports a broken connection
  }
  // Read here: what goes to another queue than SDL's (the picture's buffers' releases) needs
  // no pump.
  if (wl_display_read_events(display_) != 0) return true;
  if (wl_display_prepare_read(display_) != 0) return true;
  wl_display_cancel_read(display_);
  return false;
}

X11Connection::Woken WaylandConnection::wait(std::chrono::steady_clock::time_point deadline,
                                             int wake_fd) const {
  using Woken = X11Connection::Woken;
  if (display_ == nullptr) return Woken::deadline;
  if (wl_display_prepare_read(display_) != 0) return Woken::input;
  wl_display_flush(display_);
  Woken woken = Woken::deadline;
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    pollfd watched[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int ready = ppoll(watched, wake_fd >= 0 ? 2 : 1, &timeout, nullptr);
    // Something to read, or a hang-up: the pump reads it.
    if (ready > 0 && watched[0].revents != 0) {
      woken = Woken::input;
      break;
    }
    if (ready > 0) {
      woken = Woken::wake;
      break;
    }
    if (ready < 0 && errno != EINTR) break;
  }
  // The pump reads the socket itself.
  wl_display_cancel_read(display_);
  return woken;
}

}  // namespace fp
