#include "platform/backends/sdl/window_placement.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/backends/sdl/x11_connection.h"
#include "platform/present/picture_layout.h"

namespace fp {
namespace {

// How long start-up waits for a window manager to tell the size of the frame it puts around
// the window (openbox: a few milliseconds).
constexpr std::chrono::milliseconds kFrameWait{500};

}  // namespace

std::int32_t pixel_density(SDL_Window* window) {
  int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(window, &points_w, &points_h);
  SDL_GetWindowSizeInPixels(window, &pixels_w, &pixels_h);
  if (points_w <= 0 || pixels_w <= points_w) return 1;
  return std::clamp((pixels_w + points_w / 2) / points_w, 1, kMaxPictureScale);
}

WindowPlacement::WindowPlacement(SDL_Window* window, int display, std::int32_t width,
                                 std::int32_t height, const DisplayOptions& options)
    : window_(window),
      display_(display),
      width_(width),
      height_(height),
      options_(options),
      scaled_(options.scale != 1 || options.fullscreen) {}

SDL_Rect WindowPlacement::usable_area() const {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display_, &usable) != 0) usable = {0, 0, 0, 0};
  if (screen_w_ > 0 && screen_h_ > 0) {
    const SDL_Rect screen{0, 0, screen_w_, screen_h_};
    SDL_Rect cut{0, 0, 0, 0};
    usable = SDL_IntersectRect(&usable, &screen, &cut) == SDL_TRUE ? cut : screen;
  }
  return usable;
}

void WindowPlacement::size_scaled_window() {
  size_for_room(0, 0);
  const std::int32_t density = pixel_density(window_);  // no smaller than the picture at 1x
  SDL_SetWindowMinimumSize(window_, (width_ + density - 1) / density,
                           (height_ + density - 1) / density);
  // Placed for the 1x size, the larger window would reach past the display's edge.
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
}

bool WindowPlacement::size_for_room(int frame_w, int frame_h) {
  const std::int32_t density = pixel_density(window_);
  std::int32_t scale = options_.scale;
  if (scale < 1) {
    const SDL_Rect usable = usable_area();
    const std::int32_t fit = fitting_scale(width_, height_, (usable.w - frame_w) * density,
                                           (usable.h - frame_h) * density);
    scale = std::max(fit, 1);
    // The pointer comes in whole units of density pixels: at a multiple of the density every
    // screen pixel spans the same whole number of them (2 on a density of 3 leaves one row
    // and one column in three out of reach; 4 spans 1 or 2).
    if (density > 1 && fit >= density) scale = fit - fit % density;
  }
  scale = std::clamp(scale, 1, kMaxPictureScale);
  // Rounded up: with an odd factor on a density of 2 a half point would be lost otherwise.
  const int w = (width_ * scale + density - 1) / density;
  const int h = (height_ * scale + density - 1) / density;
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(window_, &now_w, &now_h);
  if (now_w == w && now_h == h) return false;
  note_size_request(window_);
  SDL_SetWindowSize(window_, w, h);
  follow_real_size();
  return true;
}

bool WindowPlacement::follow_real_size() {
  int real_w = 0, real_h = 0, w = 0, h = 0;
  if (!size_configured_after_request(window_, real_w, real_h) || real_w <= 0 || real_h <= 0)
    return false;
  SDL_GetWindowSize(window_, &w, &h);
  if (w == real_w && h == real_h) return false;
  // Asking for the size the window has changes nothing on the server; SDL takes it as its
  // own and makes a new window surface of it, with a size-change event.
  note_size_request(window_);
  SDL_SetWindowSize(window_, real_w, real_h);
  return true;
}

void WindowPlacement::fit_to_frame() {
  int top = 0, left = 0, bottom = 0, right = 0;
  // Without a window manager there is no frame, and SDL places a window larger than the
  // screen centred, off its top-left, as it does any other: it is moved all the same.
  if (window_manager_running(window_)) {
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    // The frame's size comes in a property the manager sets after the window is mapped.
    do {
      SDL_PumpEvents();
      if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) break;
      if (top + left + bottom + right > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    if (scaled_ && options_.scale < 1 && size_for_room(left + right, top + bottom))
      SDL_PumpEvents();
  }
  place_on_usable_area(top, left, bottom, right);
}

void WindowPlacement::place_on_usable_area(int top, int left, int bottom, int right) {
  const SDL_Rect usable = usable_area();
  if (usable.w <= 0 || usable.h <= 0) return;
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowPosition(window_, &x, &y);
  int want_x = x, want_y = y;
  if (scaled_) {
    want_x = usable.x + left + std::max(0, (usable.w - left - right - w) / 2);
    want_y = usable.y + top + std::max(0, (usable.h - top - bottom - h) / 2);
  }
  want_x = std::max(want_x, usable.x + left);
  want_y = std::max(want_y, usable.y + top);
  if (want_x != x || want_y != y) SDL_SetWindowPosition(window_, want_x, want_y);
}

void WindowPlacement::follow_display() {
  follow_real_size();
  int screen_w = 0, screen_h = 0;
  if (screen_resized(window_, screen_w, screen_h)) refit_to_screen(screen_w, screen_h);
}

void WindowPlacement::refit_to_screen(int screen_w, int screen_h) {
  if (window_manager_running(window_)) return;
  screen_w_ = screen_w;
  screen_h_ = screen_h;
  if (options_.fullscreen) {
    // SDL sizes a full-screen window only when it goes full screen; the configure that
    // follows tells it the new size, and the picture is laid out for it.
    const SDL_Rect usable = usable_area();
    x11_move_resize(window_, usable.x, usable.y, usable.w, usable.h);
    return;
  }
  if (scaled_ && options_.scale < 1) size_for_room(0, 0);
  place_on_usable_area(0, 0, 0, 0);
}

}  // namespace fp
