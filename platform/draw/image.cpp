#include "platform/draw/image.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/draw/drawing_parts.h"

namespace fp {

namespace {

constexpr std::size_t kImageAlignment = 16;
// No image of this program comes near it; a request beyond it is refused like a failed
// allocation rather than tried.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 30;

// The screen's depth in bits; create_image takes it (or 0, "the screen's") and nothing else,
// since put_image draws only images of the screen's depth.
constexpr std::int32_t kScreenDepth = 8;
constexpr std::uint32_t kScreenBytesPerPixel = 1;

}  // namespace

Image::Image(std::size_t size) : size_(size) {
  // At least one aligned block, so an empty image still has a valid, distinct buffer.
  const std::size_t allocated = std::max<std::size_t>(size, kImageAlignment);
  data_.reset(
      static_cast<std::uint8_t*>(::operator new (allocated, std::align_val_t{kImageAlignment})));
  std::memset(data_.get(), 0, allocated);
}

void Image::AlignedFree::operator()(std::uint8_t* p) const {
  ::operator delete (p, std::align_val_t{kImageAlignment});
}

std::uint32_t Image::field(std::size_t offset) const {
  if (offset > size_ || size_ - offset < 4) return 0;
  const std::uint8_t* p = data_.get() + offset;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Image::set_field(std::size_t offset, std::uint32_t value) {
  if (offset > size_ || size_ - offset < 4) return;
  std::uint8_t* p = data_.get() + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

ImagePtr create_image(std::int32_t w, std::int32_t h, OptColour colour, std::int32_t depth) {
  if (w <= 0 || h <= 0) return nullptr;
  DrawingParts& rt = drawing_parts();
  if (!with_frame_lock(rt, [&] { return rt.screen.open; })) return nullptr;
  if (depth != 0 && depth != kScreenDepth) return nullptr;
  const std::uint32_t bpp = kScreenBytesPerPixel;
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(w) * bpp;
  const std::uint64_t pitch = (row_bytes + 15) / 16 * 16;
  const std::uint64_t size = kImageHeaderSize + pitch * static_cast<std::uint64_t>(h);
  if (pitch > UINT32_MAX || size > kMaxImageBytes) return nullptr;

  ImagePtr image;
  try {
    image = std::make_unique<Image>(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  image->set_field(0, kImageType);
  image->set_field(4, bpp);
  image->set_field(8, static_cast<std::uint32_t>(w));
  image->set_field(12, static_cast<std::uint32_t>(h));
  image->set_field(16, static_cast<std::uint32_t>(pitch));

  // Every byte of every row, the end-of-row bytes too, holds the colour.
  const auto pixels = image->bytes().subspan(kImageHeaderSize);
  std::memset(pixels.data(), colour ? (*colour & 0xFF) : 0, pixels.size());
  return image;
}

void destroy_image(ImagePtr& image) {
  image.reset();
}

}  // namespace fp
