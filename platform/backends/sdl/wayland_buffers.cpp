/*
 * Shows a picture through two shared-memory buffers on a sub-surface above SDL's window. open
 * binds the compositor's globals and makes the surfaces; close takes everything down again.
 * present gathers changed rectangles in owed_ and calls send, and flush calls send again for what
 * is still owed. send picks a buffer the compositor does not hold, compares the picture with the
 * buffer last shown to find the damage, copies the stale rows and commits. The compositor's
 * release events clear a buffer's held flag when send dispatches the queue.
 */
#include "platform/backends/sdl/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include <SDL_syswm.h>

#include "platform/present/picture_layout.h"

namespace fp {
namespace {

// Past this many rectangles owed, one band covers them all.
constexpr std::size_t kMostOwed = 64;

// Runs for each global the compositor announces, during open's roundtrip. The null checks keep the
// first of each kind, so a second announcement cannot replace a bound proxy that close must
// destroy. Binding above the announced version is a protocol error, hence the min: 6 is bound as
// 4, 3 stays 3.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  auto& globals = *static_cast<WaylandBuffers::Globals*>(data);
  const std::string_view named(interface);
  if (globals.shm == nullptr && named == wl_shm_interface.name) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (globals.compositor == nullptr && named == wl_compositor_interface.name) {
    // Version 4 has damage_buffer.
    globals.compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4U)));
  } else if (globals.subcompositor == nullptr && named == wl_subcompositor_interface.name) {
    globals.subcompositor = static_cast<wl_subcompositor*>(
        wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  }
}

// Does nothing, but must exist: libwayland aborts when an event arrives for a null listener entry.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{on_global, on_global_remove};

}  // namespace

// Grows the band to one range that covers both, gaps included: 2..4 plus 10..12 gives 2..12. An
// empty band is replaced, not merged, or its default first of 0 would stretch the range up to the
// top row.
void WaylandBuffers::Band::add(std::int32_t from, std::int32_t to) {
  if (to <= from) return;
  if (empty()) {
    first = from;
    end = to;
  } else {
    first = std::min(first, from);
    end = std::max(end, to);
  }
}

bool WaylandBuffers::open(SDL_Window* window) {
  // A second open starts from nothing. Unset handles are null and skipped, so this also works on
  // an object that was never opened.
  close();
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fails unless the version is filled in beforehand.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr ||
      info.info.wl.surface == nullptr)
    return false;
  display_ = info.info.wl.display;
  // The registry's and the buffers' events on a queue of their own: SDL's pump reads them from
  // the socket, and only this file dispatches them, on the presentation thread.
  queue_ = wl_display_create_queue(display_);
  // The wrapper carries the queue, so the registry is on it from its creation and none of its
  // events can land on the default queue. Setting the queue on display_ itself would affect what
  // SDL creates from it.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (queue_ == nullptr || wrapper == nullptr) {
    if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
    close();
    return false;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (registry != nullptr) {
    wl_registry_add_listener(registry, &kRegistryListener, &globals_);
    // Waits until the compositor has answered, by which time on_global has filled globals_. The
    // bound globals outlive the registry.
    wl_display_roundtrip_queue(display_, queue_);
    wl_registry_destroy(registry);
  }
  if (globals_.shm == nullptr || globals_.compositor == nullptr ||
      globals_.subcompositor == nullptr || wl_display_get_error(display_) != 0) {
    close();
    return false;
  }
  window_ = window;
  parent_ = info.info.wl.surface;
  // Made from the globals above, the surface and its buffers are on the own queue too.
  surface_ = wl_compositor_create_surface(globals_.compositor);
  subsurface_ = surface_ != nullptr
                    ? wl_subcompositor_get_subsurface(globals_.subcompositor, surface_, parent_)
                    : nullptr;
  // A new region is empty. Without it the surface would accept input over its whole area, the
  // default, and keep the pointer from SDL's surface beneath.
  wl_region* none = wl_compositor_create_region(globals_.compositor);
  if (subsurface_ == nullptr || none == nullptr) {
    if (none != nullptr) wl_region_destroy(none);
    close();
    return false;
  }
  // Its commits show at once, not at the next of SDL's surface.
  wl_subsurface_set_desync(subsurface_);
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
  damage_in_buffer_ = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
                      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  return true;
}

// Proxies go before the queue they are attached to, and the sub-surface role before its surface.
// The display, the parent surface and the window belong to SDL and are only forgotten.
void WaylandBuffers::close() {
  for (Buffer& b : buffers_) destroy(b);
  destroy(backing_);
  if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  if (globals_.subcompositor != nullptr) wl_subcompositor_destroy(globals_.subcompositor);
  if (globals_.compositor != nullptr) wl_compositor_destroy(globals_.compositor);
  if (globals_.shm != nullptr) wl_shm_destroy(globals_.shm);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  globals_ = Globals{};
  queue_ = nullptr;
  subsurface_ = nullptr;
  surface_ = nullptr;
  parent_ = nullptr;
  display_ = nullptr;
  window_ = nullptr;
  owed_.clear();
  scale_ = 1;
  attached_width_ = attached_height_ = 0;
}

// data is the address of the Buffer registered with the listener, so a Buffer that moves needs its
// user data set anew, as follow_size does.
void WaylandBuffers::released(void* data, wl_buffer* /*buffer*/) {
  static_cast<Buffer*>(data)->held = false;
}

bool WaylandBuffers::make(Buffer& b, std::int32_t width, std::int32_t height) {
  static constexpr wl_buffer_listener kBufferListener{released};
  // Four bytes per XRGB8888 pixel: 640 x 480 gives a stride of 2560 and 1228800 bytes.
  const std::int32_t stride = width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = memfd_create("fontpick-picture", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* pixels = MAP_FAILED;
  // The new file has no length, and touching a mapping beyond the file's end would raise SIGBUS,
  // so it is sized first. MAP_SHARED lets the compositor see later writes.
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(globals_.shm, fd, static_cast<std::int32_t>(bytes));
  ::close(fd);  // the compositor has its own copy of the descriptor once the request is sent
  wl_buffer* buffer = pool != nullptr ? wl_shm_pool_create_buffer(pool, 0, width, height, stride,
                                                                  WL_SHM_FORMAT_XRGB8888)
                                      : nullptr;
  if (pool != nullptr) wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  if (buffer == nullptr) {
    munmap(pixels, bytes);
    return false;
  }
  // All rows start out stale, so the first send into this buffer copies the whole picture.
  b = Buffer{buffer, pixels, bytes, width, height, stride, false, Band{0, height}};
  wl_buffer_add_listener(buffer, &kBufferListener, &b);
  return true;
}

void WaylandBuffers::destroy(Buffer& b) {
  // narrow reads the pixels of shown_, which are about to be unmapped.
  if (&b == shown_) shown_ = nullptr;
  if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
  if (b.pixels != nullptr) munmap(b.pixels, b.bytes);
  b = Buffer{};
}

WaylandBuffers::Buffer* WaylandBuffers::free_buffer(const SDL_Surface& picture) {
  Buffer* found = nullptr;
  for (Buffer& b : buffers_) {
    // A held buffer is passed over even when its size is outdated, since the compositor may still
    // read it; a call after its release destroys it.
    if (b.buffer == nullptr || b.held) continue;
    if (b.width != picture.w || b.height != picture.h) {
      destroy(b);  // of an earlier size
    } else if (found == nullptr) {
      found = &b;
    }
  }
  if (found != nullptr) return found;
  // Reached when no free buffer has the right size. The second buffer is thus made only once the
  // first is still held when rows are due.
  for (Buffer& b : buffers_)
    if (b.buffer == nullptr) return make(b, picture.w, picture.h) ? &b : nullptr;
  return nullptr;
}

bool WaylandBuffers::follow_size(const SDL_Surface& picture) {
  if (backing_.buffer != nullptr && backing_.width == picture.w && backing_.height == picture.h)
    return true;
  // Made before anything is replaced, so a failure leaves the old backing and scale as they were.
  Buffer next;
  if (!make(next, picture.w, picture.h)) return false;  // black: the memory comes zeroed
  int points_w = 0, points_h = 0;
  SDL_GetWindowSize(window_, &points_w, &points_h);
  // Rounded to the nearest whole factor: 3000 pixels over 1500 points give (3000 + 750) / 1500 =
  // 2, and 1600 over 1280 give 2240 / 1280 = 1.
  scale_ =
      points_w > 0 ? std::clamp((picture.w + points_w / 2) / points_w, 1, kMaxPictureScale) : 1;
  wl_surface_attach(parent_, next.buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(parent_)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(parent_, 0, 0, picture.w, picture.h);
  } else {
    // The older request counts in surface units, hence the window's size in points.
    wl_surface_damage(parent_, 0, 0, points_w, points_h);
  }
  wl_surface_commit(parent_);
  destroy(backing_);
  backing_ = next;
  // make registered the address of the local next. It must point to backing_ before the queue is
  // dispatched again, or a release would write to a variable that is gone.
  wl_buffer_set_user_data(backing_.buffer, &backing_);
  // The scale and the opaque region are pending state: they take effect with send's commit,
  // together with the first buffer of the new size.
  wl_surface_set_buffer_scale(surface_, scale_);
  // Opaque: the compositor need not draw what lies beneath.
  if (wl_region* all = wl_compositor_create_region(globals_.compositor); all != nullptr) {
    wl_region_add(all, 0, 0, picture.w / scale_, picture.h / scale_);
    wl_surface_set_opaque_region(surface_, all);
    wl_region_destroy(all);
  }
  return true;
}

void WaylandBuffers::present(const SDL_Surface& picture, std::span<const SDL_Rect> rects) {
  if (!active() || picture.pixels == nullptr || picture.w <= 0 || picture.h <= 0) return;
  for (const SDL_Rect& r : rects) {
    // Clipped to the picture, because narrow and send use these values as pixel and row indices: x
    // -5 with width 20 becomes 0 to 14.
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, picture.w), y1 = std::min(r.y + r.h, picture.h);
    if (x1 <= x0 || y1 <= y0) continue;
    owed_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
  }
  // Rectangles pile up while both buffers are held; merging them keeps the list short at the price
  // of a larger area to compare.
  if (owed_.size() > kMostOwed) {
    Band all;
    for (const SDL_Rect& r : owed_) all.add(r.y, r.y + r.h);
    owed_.assign(1, SDL_Rect{0, all.first, picture.w, all.end - all.first});
  }
  send(picture);
}

bool WaylandBuffers::flush(const SDL_Surface& picture) {
  return active() && !owed_.empty() && send(picture);
}

bool WaylandBuffers::narrow(const SDL_Surface& picture, SDL_Rect& r) const {
  // With nothing comparable on show, the whole rectangle counts as changed.
  if (shown_ == nullptr || shown_->width != picture.w || shown_->height != picture.h) return true;
  const auto* from = static_cast<const std::uint8_t*>(picture.pixels);
  const auto* was = static_cast<const std::uint8_t*>(shown_->pixels);
  // left and right start at the opposite edges, so the first differing row sets both. For x 10,
  // width 20, rows 5 to 8, where only pixels 14 to 17 of row 6 differ, r becomes x 14, y 6, width
  // 4, height 1.
  int top = -1, bottom = -1, left = r.x + r.w, right = r.x;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto* now_row = reinterpret_cast<const std::uint32_t*>(
        from + static_cast<std::ptrdiff_t>(y) * picture.pitch);
    const auto* was_row = reinterpret_cast<const std::uint32_t*>(
        was + static_cast<std::ptrdiff_t>(y) * shown_->stride);
    // Skips equal rows, and also guarantees that the two scans below stop inside the rectangle.
    if (std::memcmp(now_row + r.x, was_row + r.x, static_cast<std::size_t>(r.w) * 4) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int a = r.x, z = r.x + r.w - 1;  // some pixel between them differs
    while (now_row[a] == was_row[a]) ++a;
    while (now_row[z] == was_row[z]) --z;
    left = std::min(left, a);
    right = std::max(right, z + 1);
  }
  if (top < 0) return false;
  r = SDL_Rect{left, top, right - left, bottom - top + 1};
  return true;
}

bool WaylandBuffers::send(const SDL_Surface& picture) {
  if (owed_.empty()) return false;
  // Releases that SDL's pump read from the socket.
  wl_display_dispatch_queue_pending(display_, queue_);
  Buffer* b = free_buffer(picture);
  if (b == nullptr || !follow_size(picture)) return false;  // owed until a release
  // Only what differs from the buffer the compositor shows is damaged: a changed row is
  // rarely changed across the whole width (the cursor's blink is a glyph's width).
  damage_.clear();
  if (b->width != attached_width_ || b->height != attached_height_) {
    damage_.push_back(SDL_Rect{0, 0, b->width, b->height});  // all of it new to the compositor
  } else {
    // Must run before the rows are copied: b can be the shown buffer itself, once released, and
    // the copy would wipe out the differences looked for here.
    for (SDL_Rect r : owed_)
      if (narrow(picture, r)) damage_.push_back(r);
  }
  Band changed;
  for (const SDL_Rect& r : owed_) changed.add(r.y, r.y + r.h);
  owed_.clear();
  // The buffers not used now remember these rows for their turn. If rows 10 to 11 went out in one
  // buffer and 40 to 41 change next, the other copies rows 10 to 41.
  for (Buffer& other : buffers_)
    if (other.buffer != nullptr) other.stale.add(changed.first, changed.end);
  // The rows this buffer lacks: those changed now and those changed while another was shown.
  const auto* from = static_cast<const std::uint8_t*>(picture.pixels);
  auto* to = static_cast<std::uint8_t*>(b->pixels);
  const std::size_t row_bytes = static_cast<std::size_t>(picture.w) * 4;
  // Row by row, since the picture's pitch may differ from the buffer's stride.
  for (std::int32_t y = b->stale.first; y < b->stale.end; ++y)
    std::memcpy(to + static_cast<std::ptrdiff_t>(y) * b->stride,
                from + static_cast<std::ptrdiff_t>(y) * picture.pitch, row_bytes);
  b->stale = Band{};
  // The buffer is up to date but was not attached, so it stays free for the next send.
  if (damage_.empty()) return false;  // every pixel as shown already
  wl_surface_attach(surface_, b->buffer, 0, 0);
  attached_width_ = b->width;
  attached_height_ = b->height;
  shown_ = b;
  const int scale = scale_;
  for (const SDL_Rect& r : damage_) {
    if (damage_in_buffer_) {
      wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
    } else {
      // In surface units, widened to whole ones.
      const int x = r.x / scale, y = r.y / scale;
      // Start rounded down, end rounded up: at scale 2, pixels 3 to 6 give x 1 and width (3 + 4 +
      // 1) / 2 - 1 = 3, which covers pixels 2 to 7.
      wl_surface_damage(surface_, x, y, (r.x + r.w + scale - 1) / scale - x,
                        (r.y + r.h + scale - 1) / scale - y);
    }
  }
  wl_surface_commit(surface_);
  // From here until released runs, free_buffer skips this buffer, so no pixels are written while
  // the compositor may be reading them.
  b->held = true;
  // libwayland only queues requests; this writes them to the socket now instead of at some later
  // flush.
  wl_display_flush(display_);
  return true;
}

}  // namespace fp
