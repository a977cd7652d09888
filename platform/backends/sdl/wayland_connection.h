// The Wayland connection beneath SDL's wayland video driver, for what SDL tells only as a quit
// event: that the compositor has gone.
#pragma once

#include <SDL.h>

namespace fp {

// Ends the process as a lost X display does (lost_display.h) when the window is on SDL's
// wayland driver and its connection has failed; returns otherwise. SDL reports a broken
// connection as SDL_QUIT, once, and keeps running without a display: call it on SDL_QUIT.
void end_process_if_wayland_lost(SDL_Window* window);

}  // namespace fp
