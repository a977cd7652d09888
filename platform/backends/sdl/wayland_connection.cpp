#include "platform/backends/sdl/wayland_connection.h"

#include <wayland-client-core.h>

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

}  // namespace fp
