// The picture in the window: the surface it is drawn into (the window surface; on Wayland a
// surface of the drawable's size whose changed rows go into the window's own buffers; on
// another high-density drawable one sent through a renderer's texture), where the picture lies
// in it, and sending the changed rows to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/backends/sdl/wayland_buffers.h"
#include "platform/present/picture_layout.h"
#include "platform/present/presenter.h"

namespace fp {

class WindowPicture {
 public:
  WindowPicture() = default;
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;
  ~WindowPicture() { close(); }

  // Takes the window (scaled: a factor or full screen was asked for, most_scale the largest
  // factor shown). false when no surface can be drawn into.
  bool open(SDL_Window* window, bool scaled, std::int32_t most_scale);
  // Destroys the renderer and the window.
  void close();

  SDL_Window* window() const { return window_; }
  const PictureLayout& layout() const { return layout_; }

  // The presenter's two calls (PresentTarget). show_rows says whether it sent anything to the
  // display.
  DirectRows direct_rows(const Presenter& presenter, std::int32_t width, std::int32_t height);
  bool show_rows(const Presenter& presenter, const std::uint32_t* rgb,
                 std::span<const RowSpan> changed);
  // After an expose or a size change: the next rows shown are the whole frame, whichever
  // surface the window has now.
  void forget_surface() { surface_ = nullptr; }
  // Each step: rows that waited for the compositor to release a buffer (Wayland). true: it
  // sent them.
  bool flush();
  // Whether rows wait for that.
  bool owes() const { return wayland_.owes(); }
  // Whether the picture moved in the window (a new factor or place) since the last call: the
  // pointer, where it last came, now lies over another screen pixel.
  bool take_layout_moved() {
    const bool moved = layout_moved_;
    layout_moved_ = false;
    return moved;
  }

 private:
  void lay_out(const Presenter& presenter, SDL_Surface& surface);
  void open_renderer();
  void close_renderer();
  SDL_Surface* drawing_surface();
  void send_rects(SDL_Surface& surface);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn into
  // On Wayland the window's own buffers, which take their rows from staging_.
  WaylandBuffers wayland_;
  // Only on another high-density drawable: the renderer, its texture and staging_ behind it.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  bool scaled_ = false;
  std::int32_t most_scale_ = 1;
  PictureLayout layout_;       // where the picture lies in the surface
  bool whole_window_ = false;  // the next update sends the borders too
  bool layout_moved_ = false;
  std::vector<SDL_Rect> rects_;
};

}  // namespace fp
