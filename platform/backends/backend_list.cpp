// The one list of back-ends this build has. A back-end is compiled in only where its platform
// exists: the SDL window with FONTPICK_WITH_SDL, the Win32 window in a Windows build
// (FONTPICK_WITH_WIN32), the canvas in the browser build (FONTPICK_WITH_WEB), the headless
// clock everywhere but there.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/text/printable.h"

namespace fp {

#if FONTPICK_WITH_SDL
std::unique_ptr<Backend> make_sdl_backend();
bool sdl_has_display();
#endif
#if FONTPICK_WITH_WIN32
std::unique_ptr<Backend> make_win32_backend();
bool win32_has_display();
#endif
#if FONTPICK_WITH_WEB
std::unique_ptr<Backend> make_web_backend();
#endif
#if FONTPICK_WITH_HEADLESS
std::unique_ptr<Backend> make_headless_backend();
#endif

namespace {

#if FONTPICK_WITH_WEB
// The page always has its canvas.
bool always() {
  return true;
}
#endif
#if FONTPICK_WITH_HEADLESS
// The headless clock shows nothing to anybody: it is never taken by default.
bool never() {
  return false;
}
#endif

// Order matters: the default is the first entry that has a display.
constexpr BackendEntry kBackends[] = {
#if FONTPICK_WITH_SDL
    {"sdl", "a window", sdl_has_display, make_sdl_backend},
#endif
#if FONTPICK_WITH_WIN32
    {"win32", "a window", win32_has_display, make_win32_backend},
#endif
#if FONTPICK_WITH_WEB
    {"web", "the page's canvas", always, make_web_backend},
#endif
#if FONTPICK_WITH_HEADLESS
    {"headless", "no window: a virtual clock, scripts and captures", never, make_headless_backend},
#endif
};

}  // namespace

std::span<const BackendEntry> backend_list() {
  return kBackends;
}

std::unique_ptr<Backend> make_backend(std::string_view name) {
  const bool from_environment = name.empty();
  if (from_environment) {
    const char* video = std::getenv("FONTPICK_VIDEO");
    if (video == nullptr || *video == '\0') {
      const BackendEntry* chosen = &kBackends[0];
      for (const BackendEntry& entry : kBackends) {
        if (entry.has_display()) {
          chosen = &entry;
          break;
        }
      }
      return chosen->make();
    }
    name = video;
  }
  for (const BackendEntry& entry : kBackends)
    if (entry.name == name) return entry.make();
  if (from_environment) refuse_backend_name(name);
  return nullptr;
}

void refuse_backend_name(std::string_view name) {
  std::string known;
  for (const BackendEntry& entry : kBackends) {
    if (!known.empty()) known += ", ";
    known += entry.name;
  }
  std::fprintf(stderr, "fontpick: FONTPICK_VIDEO=%s is not a back-end (known: %s)\n",
               printable(name).c_str(), known.c_str());
  std::fflush(nullptr);
  std::exit(2);
}

}  // namespace fp
