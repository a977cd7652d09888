#include "platform/backends/sdl/sdl_surface.h"

#include <algorithm>
#include <cstdint>

namespace fp {

bool copy_rows_to_surface(SDL_Surface& surface, const std::uint32_t* rgb, std::int32_t width,
                          std::int32_t height, std::span<const RowSpan> spans,
                          std::vector<SDL_Rect>& rects) {
  rects.clear();
  const std::int32_t columns = std::min(width, surface.w);
  const std::int32_t rows = std::min(height, surface.h);
  if (columns <= 0 || rows <= 0 || surface.format == nullptr) return true;
  const bool must_lock = SDL_MUSTLOCK(&surface);
  if (must_lock && SDL_LockSurface(&surface) != 0) return false;
  bool ok = true;
  for (const RowSpan& span : spans) {
    const std::int32_t first = std::max(span.first, 0);
    const std::int32_t last = std::min(span.last, rows - 1);
    if (first > last) continue;
    const std::int64_t src_pitch = std::int64_t{width} * 4;
    auto* dst = static_cast<std::uint8_t*>(surface.pixels) + std::int64_t{first} * surface.pitch;
    // SDL_ConvertPixels copies row by row when the formats agree (XRGB8888 on X11).
    if (SDL_ConvertPixels(columns, last - first + 1, SDL_PIXELFORMAT_RGB888,
                          rgb + std::int64_t{first} * width, static_cast<int>(src_pitch),
                          surface.format->format, dst, surface.pitch) != 0) {
      ok = false;
      break;
    }
    rects.push_back(SDL_Rect{0, first, columns, last - first + 1});
  }
  if (must_lock) SDL_UnlockSurface(&surface);
  return ok;
}

DirectRows surface_rows(SDL_Surface& surface, std::int32_t width, std::int32_t height) {
  if (surface.format == nullptr || surface.format->format != SDL_PIXELFORMAT_XRGB8888 ||
      SDL_MUSTLOCK(&surface) || surface.pixels == nullptr || surface.w < width ||
      surface.h < height || surface.pitch % 4 != 0 ||
      reinterpret_cast<std::uintptr_t>(surface.pixels) % alignof(std::uint32_t) != 0)
    return {};
  return {static_cast<std::uint32_t*>(surface.pixels), static_cast<std::size_t>(surface.pitch) / 4};
}

void span_rects(std::span<const RowSpan> spans, std::int32_t width, std::vector<SDL_Rect>& rects) {
  rects.clear();
  for (const RowSpan& span : spans)
    rects.push_back(SDL_Rect{0, span.first, width, span.last - span.first + 1});
}

}  // namespace fp
