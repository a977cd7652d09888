/*
 * Puts rows of an XRGB8888 picture on an SDL surface, each pixel enlarged to a square of window
 * pixels, by one of two routes. copy_rows_to_surface converts rows from a separate buffer and
 * lists the rectangles it touched. surface_rows instead hands out a pointer into the surface for
 * writing in place, and span_rects then gives the rectangles to update. Both routes take the
 * factor from layout_scale, so pixels and rectangles agree.
 */
#include "platform/backends/sdl/sdl_surface.h"

#include <algorithm>
#include <cstdint>

#include "platform/present/scaled_rows.h"

namespace fp {
namespace {

// A factor below 1 becomes 1, so dividing a window row by it is always defined.
std::int32_t layout_scale(const PictureLayout& layout) {
  return std::clamp(layout.scale, 1, kMaxPictureScale);
}

}  // namespace

bool copy_rows_to_surface(SDL_Surface& surface, const std::uint32_t* rgb, std::int32_t width,
                          std::int32_t height, std::span<const RowSpan> spans,
                          std::vector<SDL_Rect>& rects, const PictureLayout& layout) {
  // Emptied before the checks, so a call with nothing to copy leaves no rectangles of an earlier
  // one. Such a call still returns true.
  rects.clear();
  if (rgb == nullptr || width <= 0 || height <= 0 || surface.format == nullptr) return true;
  const std::int32_t scale = layout_scale(layout);
  const std::int64_t left = std::max(layout.x, 0);
  const std::int64_t top = std::max(layout.y, 0);
  // The part of the picture that lies on the surface, in window pixels.
  const auto columns = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{width} * scale, surface.w - left));
  // With 200 rows at factor 2, top 100 and a surface 450 high, this is min(400, 350) = 350.
  const std::int64_t window_rows =
      std::min<std::int64_t>(std::int64_t{height} * scale, surface.h - top);
  if (columns <= 0 || window_rows <= 0) return true;
  const bool must_lock = SDL_MUSTLOCK(&surface);
  // Locked before surface.pixels is read, since the pixels of such a surface are valid only while
  // it is locked.
  if (must_lock && SDL_LockSurface(&surface) != 0) return false;
  const std::int64_t src_pitch = std::int64_t{width} * 4;
  const int bytes_per_pixel = surface.format->BytesPerPixel;
  auto* const origin =
      static_cast<std::uint8_t*>(surface.pixels) + top * surface.pitch + left * bytes_per_pixel;
  std::vector<std::uint32_t> wide(scale > 1 ? static_cast<std::size_t>(width) * scale : 0);
  bool ok = true;
  for (const RowSpan& span : spans) {
    const std::int64_t first = std::max(span.first, 0);
    const std::int64_t last = std::min(span.last, height - 1);
    if (first > last) continue;
    // A span includes its last row. At factor 3, rows 2 to 4 give begin 6 and end 15; with 14
    // window rows, end is 14 and row 4 shows twice instead of three times.
    const std::int64_t begin = first * scale;  // window rows begin .. end - 1 of the picture
    const std::int64_t end = std::min((last + 1) * scale, window_rows);
    if (begin >= end) continue;
    if (scale == 1) {
      // SDL_ConvertPixels copies row by row when the formats agree (XRGB8888 on X11).
      ok = SDL_ConvertPixels(columns, static_cast<int>(end - begin), SDL_PIXELFORMAT_RGB888,
                             rgb + first * width, static_cast<int>(src_pitch),
                             surface.format->format, origin + begin * surface.pitch,
                             surface.pitch) == 0;
    } else {
      for (std::int64_t row = begin; ok && row < end; ++row) {
        // Neighbouring window rows share a picture row, so it is widened once: at factor 2, window
        // rows 6 and 7 both come from row 3.
        if (row == begin || row % scale == 0)
          widen_row(rgb + (row / scale) * width, wide.data(), static_cast<std::size_t>(width),
                    scale);
        ok = SDL_ConvertPixels(columns, 1, SDL_PIXELFORMAT_RGB888, wide.data(), columns * 4,
                               surface.format->format, origin + row * surface.pitch,
                               surface.pitch) == 0;
      }
    }
    // Leaves the loop, not the function, so the surface is still unlocked. rects keeps the spans
    // copied before the failure.
    if (!ok) break;
    rects.push_back(SDL_Rect{static_cast<int>(left), static_cast<int>(top + begin), columns,
                             static_cast<int>(end - begin)});
  }
  if (must_lock) SDL_UnlockSurface(&surface);
  return ok;
}

DirectRows surface_rows(SDL_Surface& surface, std::int32_t width, std::int32_t height,
                        const PictureLayout& layout) {
  const std::int64_t scale = layout_scale(layout);
  // Nothing is clipped on this route, so the enlarged picture must fit entirely. The pitch must
  // divide by 4 because it is handed on in pixels, not bytes.
  if (surface.format == nullptr || surface.format->format != SDL_PIXELFORMAT_XRGB8888 ||
      SDL_MUSTLOCK(&surface) || surface.pixels == nullptr || layout.x < 0 || layout.y < 0 ||
      surface.w < layout.x + width * scale || surface.h < layout.y + height * scale ||
      surface.pitch % 4 != 0 ||
      reinterpret_cast<std::uintptr_t>(surface.pixels) % alignof(std::uint32_t) != 0)
    return {};
  const auto pitch = static_cast<std::size_t>(surface.pitch) / 4;
  auto* const base = static_cast<std::uint32_t*>(surface.pixels) +
                     static_cast<std::size_t>(layout.y) * pitch +
                     static_cast<std::size_t>(layout.x);
  return {base, pitch, false, static_cast<std::int32_t>(scale)};
}

void span_rects(std::span<const RowSpan> spans, std::int32_t width, std::vector<SDL_Rect>& rects,
                const PictureLayout& layout) {
  rects.clear();
  const std::int32_t scale = layout_scale(layout);
  // No clipping here either: at y 10 and factor 2, rows 3 to 5 become y 16, height 6.
  for (const RowSpan& span : spans)
    rects.push_back(SDL_Rect{layout.x, layout.y + span.first * scale, width * scale,
                             (span.last - span.first + 1) * scale});
}

bool clear_surface(SDL_Surface& surface) {
  if (surface.format == nullptr) return false;
  // Black goes through the surface's format because it need not be 0: with an alpha channel,
  // SDL_MapRGB makes it opaque.
  return SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 0, 0, 0)) == 0;
}

}  // namespace fp
