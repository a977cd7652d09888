#include "platform/backends/sdl/window_opening.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/backends/sdl/window_icon.h"
#include "platform/backends/sdl/x11_connection.h"
#include "platform/present/picture_layout.h"
#include "platform/text/printable.h"

namespace fp {
namespace {

void discard_log(void*, int, SDL_LogPriority, const char*) {}

// The running executable's file name without directory and extension, so a renamed binary
// shows its new name.
std::string executable_title() {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return program_invocation_short_name;
  constexpr std::string_view kDeleted = " (deleted)";  // the binary was replaced while running
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return std::filesystem::path(path).stem().string();
}

// The SDL display to open on. SDL's x11 driver lists every screen of the X display, in their
// order, and opens on the first unless told: DISPLAY's own screen (":0.1", the second) is
// chosen where it lists one display a screen, as far as DISPLAY tells. Elsewhere the first.
int display_to_open_on() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* named = std::getenv("DISPLAY");
  if (driver == nullptr || std::string_view(driver) != "x11" || named == nullptr) return 0;
  const std::string_view value(named);
  const std::size_t colon = value.rfind(':');
  if (colon == std::string_view::npos) return 0;
  const std::size_t dot = value.find('.', colon);
  if (dot == std::string_view::npos) return 0;
  int screen = 0;
  const std::string_view digits = value.substr(dot + 1);
  if (digits.empty() || digits.size() > 3) return 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    screen = screen * 10 + (c - '0');
  }
  return screen < SDL_GetNumVideoDisplays() ? screen : 0;
}

}  // namespace

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string displays_named() {
  std::string named;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const bool set = env_set(name);
    if (!set && std::string_view(name) != "DISPLAY") continue;  // DISPLAY is always told
    if (!named.empty()) named += ", ";
    named += name;
    if (!set) {
      named += " unset";
      continue;
    }
    named += '=';
    for (const char c : std::string_view(std::getenv(name)))
      named += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return named;
}

bool start_video(std::string& failure) {
  if (!env_set("SDL_VIDEODRIVER")) {
    // Only the systems that have a display: SDL would otherwise fall back to an invisible
    // window that gets no input, and its Wayland attempt prints on stderr while failing.
    std::string drivers;
    if (env_set("DISPLAY")) drivers = "x11";
    // Wayland finds its socket in XDG_RUNTIME_DIR unless given a full path.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (env_set("WAYLAND_DISPLAY") && (wayland[0] == '/' || env_set("XDG_RUNTIME_DIR")))
      drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      failure = "no display to open a window on (" + displays_named() + ")";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  SDL_LogSetOutputFunction(discard_log, nullptr);
  // The program's own Ctrl+C and SIGTERM must still end it: SDL would turn them into a quit
  // event, which this program ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  end_process_when_display_lost();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = "cannot open a window on " + displays_named() + ": " + printable(SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  // On X11 the window surface is otherwise an OpenGL texture: about a millisecond per
  // update on a software OpenGL, several times what the plain X11 image costs.
  if (name == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return true;
}

CreatedWindow create_window(std::int32_t width, std::int32_t height,
                            const DisplayOptions& options) {
  CreatedWindow created;
  const std::string title = executable_title();
  created.scaled = options.scale != 1 || options.fullscreen;
  // The largest factor shown when the window is resized or maximised, as in full screen.
  if (created.scaled) created.most_scale = options.scale > 1 ? options.scale : kMaxPictureScale;
  std::uint32_t flags = 0;
  if (created.scaled) {
    // Hidden until it has its final size; a high-density drawable so that a factor counts
    // the display's own pixels.
    // Resizable: maximised or resized, the picture letterboxes at the factor that fits.
    flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  const int display = display_to_open_on();
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display)),
                 static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display)), width, height};
  if (options.fullscreen) {
    // Also borderless over the whole display: where no window manager takes the full-screen
    // request (a bare X server) the window still covers the display.
    flags |= SDL_WINDOW_BORDERLESS;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      place.w = bounds.w;
      place.h = bounds.h;
    }
  }
  created.window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (created.window == nullptr) return created;
  set_window_icon(created.window);
  watch_window_size(created.window);
  created.placement = WindowPlacement(created.window, display, width, height, options);
  if (created.scaled) {
    if (!options.fullscreen) created.placement.size_scaled_window();
    SDL_ShowWindow(created.window);
  }
  if (!options.fullscreen) created.placement.fit_to_frame();
  return created;
}

}  // namespace fp
