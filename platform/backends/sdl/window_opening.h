// Opening the SDL window: the video driver for the display the environment names, the
// window's flags, size and place, and the words a failure is told in.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/backends/sdl/window_placement.h"
#include "platform/screen.h"

namespace fp {

bool env_set(const char* name);

// What the environment names to open a window on, for a message: "DISPLAY=:1",
// "SDL_VIDEODRIVER=x11, DISPLAY unset", ... Only printable ASCII of each value is shown.
std::string displays_named();

// Chooses the video driver (only the systems that have a display, unless SDL_VIDEODRIVER
// names one), sets the hints every window takes and initialises SDL's video. false, with
// failure saying why, when there is no display or it cannot be opened.
bool start_video(std::string& failure);

// The window as created for the picture and the display options.
struct CreatedWindow {
  SDL_Window* window = nullptr;  // nullptr: SDL could not make it (SDL_GetError says why)
  bool scaled = false;           // a factor or full screen was asked for
  std::int32_t most_scale = 1;   // the factor asked for, or the largest allowed
  WindowPlacement placement;
};

// Creates the window for a width x height picture, sized and placed as the options say and
// shown; the plain window is created exactly as it always was.
CreatedWindow create_window(std::int32_t width, std::int32_t height, const DisplayOptions& options);

}  // namespace fp
