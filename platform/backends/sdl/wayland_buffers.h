// The picture's own wl_shm buffers beside SDL's wayland window: only the changed rows are
// copied into a buffer and only the pixels that changed are told damaged
// (wl_surface.damage_buffer), where SDL's renderer would draw and swap the whole frame at every
// change. SDL keeps the shell, the configures and the window surface's buffer scale; the
// window has neither a renderer nor a window surface, so no buffer of SDL's is attached to it.
//
// The picture lies on a sub-surface of its own over the whole window, not on SDL's surface:
// SDL 2.26 asks for a frame callback on its surface and damages the whole of it at each one
// (for EGL's swaps), so that every commit there would be a whole frame again. SDL's surface
// holds a black buffer of the drawable's size, committed once for each size; the picture's
// surface takes no input, which thus goes to SDL's.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace fp {

class WaylandBuffers {
 public:
  WaylandBuffers() = default;
  WaylandBuffers(const WaylandBuffers&) = delete;
  WaylandBuffers& operator=(const WaylandBuffers&) = delete;
  ~WaylandBuffers() { close(); }

  // Puts the picture's surface on the window's when the window is on SDL's wayland driver and
  // the compositor offers wl_shm and sub-surfaces. false otherwise: nothing was made.
  bool open(SDL_Window* window);
  // Destroys the picture's surface and the buffers; before the window, whose surface is the
  // parent.
  void close();
  bool active() const { return surface_ != nullptr; }

  // Which globals open binds, and at which versions.
  struct Globals {
    wl_shm* shm = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
  };

  // Shows the rectangles of picture (XRGB8888, the buffers' size: the drawable's pixels) that
  // changed since the last call: a released buffer gets the rows it lacks, is attached, the
  // box of pixels in each rectangle that differ from the buffer shown before is damaged, and
  // the surface is committed (nothing is, when no pixel differs). With both buffers still held
  // by the compositor the rectangles are owed instead, for flush. A picture of another size
  // starts new buffers, all of whose pixels are sent.
  void present(const SDL_Surface& picture, std::span<const SDL_Rect> rects);
  // Sends the owed rows once the compositor has released a buffer (its release read from the
  // socket by SDL's pump or WaylandConnection::news). true: it committed them.
  bool flush(const SDL_Surface& picture);
  bool owes() const { return !owed_.empty(); }

 private:
  // Rows first .. end - 1 of the picture.
  struct Band {
    std::int32_t first = 0;
    std::int32_t end = 0;  // end <= first: no row
    bool empty() const { return end <= first; }
    void add(std::int32_t from, std::int32_t to);
  };

  struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;  // the mapped pool
    std::size_t bytes = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    bool held = false;  // attached and not yet released by the compositor
    Band stale;         // rows whose pixels lag behind the picture
  };
  static void released(void* data, wl_buffer* buffer);
  bool make(Buffer& b, std::int32_t width, std::int32_t height);
  void destroy(Buffer& b);
  // Narrows r to the pixels that differ from the buffer the compositor shows; false when none
  // does. r unchanged without such a buffer of the picture's size.
  bool narrow(const SDL_Surface& picture, SDL_Rect& r) const;
  // A buffer the compositor does not hold, of the picture's size; nullptr: none now.
  Buffer* free_buffer(const SDL_Surface& picture);
  // A picture of a new size: SDL's surface gets a black buffer of that size, the picture's
  // surface the scale that maps it onto the window and an opaque region over all of it.
  bool follow_size(const SDL_Surface& picture);
  // true: committed.
  bool send(const SDL_Surface& picture);

  SDL_Window* window_ = nullptr;
  wl_display* display_ = nullptr;
  wl_surface* parent_ = nullptr;     // SDL's
  wl_event_queue* queue_ = nullptr;  // the buffers' events, apart from SDL's
  Globals globals_;
  wl_surface* surface_ = nullptr;  // the picture's
  wl_subsurface* subsurface_ = nullptr;
  bool damage_in_buffer_ = false;    // the surface takes damage_buffer (version 4 on)
  std::int32_t scale_ = 1;           // buffer pixels per surface unit
  Buffer backing_;                   // SDL's surface's black buffer
  std::int32_t attached_width_ = 0;  // the size of the buffer last attached
  std::int32_t attached_height_ = 0;
  // Two buffers take turns. The compositor releases one once it has taken its pixels (weston
  // after its next repaint): while both are held, the rows wait for flush.
  std::array<Buffer, 2> buffers_{};
  const Buffer* shown_ = nullptr;  // the buffer last attached
  // Damage not yet sent; past kMostOwed rectangles, one band of the picture's width.
  std::vector<SDL_Rect> owed_;
  std::vector<SDL_Rect> damage_;  // what a commit damages
};

}  // namespace fp
