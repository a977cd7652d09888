// The window's size and place on its display: the factor that fits, the room a window
// manager's frame leaves, the top-left kept where the toolbar can be reached, and the size a
// window manager really gave.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/screen.h"

namespace fp {

// Window pixels per unit of SDL's window coordinates: above 1 where the desktop scales
// windows for a high-density display and SDL hands out the finer drawable (Wayland's buffer
// scale, a Retina backing store). X11 counts in device pixels: 1 there.
std::int32_t pixel_density(SDL_Window* window);

class WindowPlacement {
 public:
  WindowPlacement() = default;
  // The window of a width x height picture on SDL's display `display`, with the options.
  WindowPlacement(SDL_Window* window, int display, std::int32_t width, std::int32_t height,
                  const DisplayOptions& options);

  // The usable area of the window's display, in window coordinates; empty if unknown.
  SDL_Rect usable_area() const;

  // Picks the size of a scaled window (not full screen): the given factor, or with auto the
  // largest whose window fits the usable area of its display (the desktop's panels left out),
  // a multiple of the pixel density where one fits, then centres it there. That area comes in
  // window coordinates; times the pixel density it is in the pixels a factor counts. X11's Xft.dpi
  // resource is deliberately not read: it asks toolkits to draw larger, but X11 coordinates are
  // already device pixels, so the factor that fits them is the largest the screen can show whatever
  // the resource says.
  void size_scaled_window();

  // Once the window is shown a window manager's frame is known: a factor chosen with auto is
  // chosen again for the room the frame leaves. With or without a frame, the window's (or its
  // frame's) top-left is kept on the usable area, where the toolbar can be reached (a window
  // larger than the screen would otherwise be centred off its top-left). A scaled window is
  // centred in the room when it fits.
  void fit_to_frame();

  // SDL takes a size it asked for as the window's own; when the window manager answered the
  // last request with another (a tiling one, i3, refuses it: x11_connection.h), asks for the
  // size the window has, which SDL then takes as its own. true when it did.
  bool follow_real_size();

  // After each pump: follows a size the window manager answered with (follow_real_size) and,
  // without a window manager (one follows on its own), a screen that changed size (RandR): full
  // screen covers the new screen, an auto factor is chosen again for it, and the window is
  // placed on it again. SDL 2.26 keeps the old size as the display's.
  void follow_display();

 private:
  // The new screen size, without a window manager.
  void refit_to_screen(int screen_w, int screen_h);
  // Keeps the window's (or its frame's) top-left on the usable area; a scaled window centred.
  void place_on_usable_area(int top, int left, int bottom, int right);

  // Sizes the scaled window for its factor: the given one, or with auto the largest whose
  // window and frame (frame_w x frame_h more) fit the usable area. Says whether the size
  // changed.
  bool size_for_room(int frame_w, int frame_h);

  SDL_Window* window_ = nullptr;
  int display_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  DisplayOptions options_;
  bool scaled_ = false;  // a factor or full screen was asked for
  // The screen's size once it changed, which the usable area is cut to; 0: unchanged.
  int screen_w_ = 0;
  int screen_h_ = 0;
};

}  // namespace fp
