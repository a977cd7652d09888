#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/draw/clip_rect.h"
#include "platform/draw/drawing_parts.h"
#include "platform/draw/image.h"
#include "platform/draw/view.h"

namespace fp {

namespace {

constexpr std::uint64_t kScreenBytesPerPixel = 1;
constexpr std::size_t kLegacyHeaderSize = 4;

// What a buffer's header claims. It may come from a file and claim anything: every use below
// is checked against the buffer's real size.
struct Layout {
  std::uint64_t bytes_per_pixel = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t pitch = 0;
  std::uint64_t offset = 0;  // of the first row
};

Layout read_layout(const Image& image) {
  const auto bytes = image.bytes();
  if (bytes.size() < kLegacyHeaderSize) return {};
  if (image.type() == kImageType) {
    return {image.bytes_per_pixel(), image.width(), image.height(), image.pitch(),
            kImageHeaderSize};
  }
  // Legacy: bits 0-2 bytes per pixel (0: the screen's), bits 3-15 width; then the height.
  const std::uint32_t word = bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8;
  const std::uint64_t bpp = (word & 7) == 0 ? kScreenBytesPerPixel : (word & 7);
  const std::uint64_t width = word >> 3;
  const std::uint64_t height = bytes[2] | static_cast<std::uint32_t>(bytes[3]) << 8;
  return {bpp, width, height, width * bpp, kLegacyHeaderSize};
}

}  // namespace

namespace {

// put_image with the frame lock held.
void put_image_held(DrawingParts& rt, double x, double y, const Image& image, std::int32_t x1,
                    std::int32_t y1, std::int32_t x2, std::int32_t y2, bool relative) {
  if (!rt.screen.open) return;
  const Layout layout = read_layout(image);
  if (layout.bytes_per_pixel != kScreenBytesPerPixel) return;
  if (layout.width == 0 || layout.height == 0) return;

  // The source rectangle, corners ordered and clamped into the image.
  std::int64_t sx1 = x1;
  std::int64_t sy1 = y1;
  std::int64_t sx2 = relative ? sx1 + x2 : x2;
  std::int64_t sy2 = relative ? sy1 + y2 : y2;
  if (sx1 > sx2) std::swap(sx1, sx2);
  if (sy1 > sy2) std::swap(sy1, sy2);
  const auto max_x = static_cast<std::int64_t>(layout.width - 1);
  const auto max_y = static_cast<std::int64_t>(layout.height - 1);
  sx1 = std::clamp<std::int64_t>(sx1, 0, max_x);
  sx2 = std::clamp<std::int64_t>(sx2, 0, max_x);
  sy1 = std::clamp<std::int64_t>(sy1, 0, max_y);
  sy2 = std::clamp<std::int64_t>(sy2, 0, max_y);

  // Its place on the screen, clipped to the view: at most the view's rows are visited.
  const PixelPoint at = map_point_held(rt, x, y);
  const ClipRect target{at.x, at.y, at.x + (sx2 - sx1), at.y + (sy2 - sy1)};
  const ClipRect dest = intersect(target, clip_rect(rt));
  if (dest.empty()) return;

  const auto bytes = image.bytes();
  const std::uint64_t size = bytes.size();
  std::int64_t first_row = -1;
  std::int64_t last_row = -1;
  for (std::int64_t row = dest.y1; row <= dest.y2; ++row) {
    // A row index below 2^32 times a pitch below 2^32 stays below 2^64.
    const auto src_row = static_cast<std::uint64_t>(sy1 + (row - at.y));
    const std::uint64_t row_start = layout.offset + src_row * layout.pitch;
    if (row_start >= size) break;  // rows only move further on
    // Columns of this row that the buffer really holds.
    const std::uint64_t held = (size - row_start) / kScreenBytesPerPixel;
    const auto col_first = static_cast<std::uint64_t>(sx1 + (dest.x1 - at.x));
    const std::uint64_t col_last =
        std::min(static_cast<std::uint64_t>(sx1 + (dest.x2 - at.x)), held - 1);
    if (held == 0 || col_first > col_last) continue;
    std::memcpy(&pixel_at(rt, dest.x1, row), bytes.data() + row_start + col_first,
                static_cast<std::size_t>(col_last - col_first + 1));
    if (first_row < 0) first_row = row;
    last_row = row;
  }
  if (first_row >= 0) {
    mark_rows_changed(rt, static_cast<std::int32_t>(first_row),
                      static_cast<std::int32_t>(last_row));
  }
}

}  // namespace

void put_image(double x, double y, const Image& image, std::int32_t x1, std::int32_t y1,
               std::int32_t x2, std::int32_t y2, bool relative, BlitMode /*mode: copy only*/) {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { put_image_held(rt, x, y, image, x1, y1, x2, y2, relative); });
}

}  // namespace fp
