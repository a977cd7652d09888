#include "platform/backends/sdl/window_picture.h"

#include <algorithm>

#include "platform/backends/sdl/sdl_surface.h"
#include "platform/backends/sdl/window_placement.h"

namespace fp {

bool WindowPicture::open(SDL_Window* window, bool scaled, std::int32_t most_scale) {
  window_ = window;
  scaled_ = scaled;
  most_scale_ = most_scale;
  // On Wayland the window's own buffers, whatever its density: SDL's window surface there is a
  // renderer's texture, swapped whole at every change.
  if (!wayland_.open(window_) && scaled_ && pixel_density(window_) > 1) open_renderer();
  return drawing_surface() != nullptr;
}

void WindowPicture::close() {
  wayland_.close();  // before the window: the buffers are attached to its surface
  close_renderer();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
}

// Places the picture in a (new) window surface. The plain window keeps the picture at the
// top-left at factor 1; a scaled one centres it at its factor, smaller only when the surface
// is too small for that, and paints the borders black.
void WindowPicture::lay_out(const Presenter& presenter, SDL_Surface& surface) {
  if (!scaled_) return;
  const std::int32_t fit =
      fitting_scale(presenter.width(), presenter.height(), surface.w, surface.h);
  const std::int32_t scale = std::clamp(fit, 1, most_scale_);
  const PictureLayout before = layout_;
  layout_ = centred_layout(presenter.width(), presenter.height(), scale, surface.w, surface.h);
  // The pointer comes in window coordinates; the surface's own width says how many of its
  // pixels one of them spans (should a driver's surface not be the high-density drawable).
  int points_w = 0, points_h = 0;
  SDL_GetWindowSize(window_, &points_w, &points_h);
  layout_.density =
      points_w > 0 ? std::clamp((surface.w + points_w / 2) / points_w, 1, kMaxPictureScale) : 1;
  if (layout_.scale != before.scale || layout_.x != before.x || layout_.y != before.y ||
      layout_.density != before.density)
    layout_moved_ = true;
  if (std::int64_t{presenter.width()} * scale < surface.w ||
      std::int64_t{presenter.height()} * scale < surface.h) {
    clear_surface(surface);
    whole_window_ = true;
  }
}

// A high-density drawable (Wayland's buffer scale): SDL's window surface there is sized in
// window coordinates, so a factor would count them rather than device pixels. The picture is
// drawn instead into a surface of the drawable's own size and sent through a renderer's
// texture of that size, so that N means N device pixels. Where the drawable equals the
// window the window surface stays: it sends only the changed rows at a fraction of the cost.
void WindowPicture::open_renderer() {
  // Without waiting for the display's frame: a compositor that shows no frame of a hidden
  // or minimised window would otherwise hold the presentation thread, and the input with it.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) SDL_RenderSetVSync(renderer_, 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  int out_w = 0, out_h = 0;
  if (renderer_ != nullptr && SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) == 0 &&
      out_w > w)
    return;
  // A renderer that draws in window coordinates too (the software one) gains nothing.
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

void WindowPicture::close_renderer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  staging_ = nullptr;
  renderer_ = nullptr;
}

// Where the picture is drawn: the window surface, or on Wayland or with a renderer the surface
// of the drawable's size whose changed rows go into the buffers or the texture. A new one after
// a size change.
SDL_Surface* WindowPicture::drawing_surface() {
  if (wayland_.active()) {
    // The picture at the drawable's size, from which the buffers take the changed rows.
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    if (staging_ != nullptr && staging_->w == w && staging_->h == h) return staging_;
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    return staging_;
  }
  if (renderer_ == nullptr) return SDL_GetWindowSurface(window_);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  if (staging_ != nullptr && staging_->w == w && staging_->h == h) return staging_;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  // XRGB8888 on both sides: the texture takes the rows without converting them.
  staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (staging_ != nullptr && texture_ != nullptr) return staging_;
  close_renderer();
  return nullptr;
}

// Sends the rectangles of the drawing surface to the display.
void WindowPicture::send_rects(SDL_Surface& surface) {
  if (wayland_.active()) {
    wayland_.present(surface, rects_);
    return;
  }
  if (renderer_ == nullptr) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    return;
  }
  const auto* pixels = static_cast<const std::uint8_t*>(surface.pixels);
  for (const SDL_Rect& r : rects_)
    SDL_UpdateTexture(texture_, &r, pixels + std::ptrdiff_t{r.y} * surface.pitch + r.x * 4,
                      surface.pitch);
  // A presented back buffer keeps nothing: the whole texture goes into every frame.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// Hands out the window surface's rows when the step can convert straight into them.
DirectRows WindowPicture::direct_rows(const Presenter& presenter, std::int32_t width,
                                      std::int32_t height) {
  SDL_Surface* surface = drawing_surface();
  if (surface == nullptr) return {};
  if (surface != surface_) lay_out(presenter, *surface);
  DirectRows rows = surface_rows(*surface, width, height, layout_);
  if (rows.base != nullptr && surface != surface_) {
    surface_ = surface;  // a new surface holds nothing yet
    rows.fresh = true;
  }
  return rows;
}

// Copies the changed rows into the window surface (unless the step converted into it) and
// sends only those rows to the display.
bool WindowPicture::show_rows(const Presenter& presenter, const std::uint32_t* rgb,
                              std::span<const RowSpan> changed) {
  SDL_Surface* surface = drawing_surface();
  if (surface == nullptr) return false;
  if (rgb == nullptr) {
    span_rects(changed, presenter.width(), rects_, layout_);
  } else {
    const RowSpan all{0, presenter.height() - 1};
    if (surface != surface_) {
      lay_out(presenter, *surface);
      surface_ = surface;  // a new surface holds nothing yet
      changed = std::span<const RowSpan>(&all, 1);
    }
    if (!copy_rows_to_surface(*surface, rgb, presenter.width(), presenter.height(), changed, rects_,
                              layout_))
      return false;
  }
  if (whole_window_) {
    whole_window_ = false;  // the borders were painted as well
    rects_.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  }
  if (rects_.empty()) return false;
  send_rects(*surface);
  return true;
}

bool WindowPicture::flush() {
  return wayland_.active() && staging_ != nullptr && wayland_.flush(*staging_);
}

}  // namespace fp
