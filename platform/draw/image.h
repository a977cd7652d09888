// Image buffers: a 32-byte header (type 7, bytes per pixel, width, height, pitch, 12 reserved
// bytes, little-endian) followed by rows that each start on a 16-byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/types.h"

namespace fp {

inline constexpr std::uint32_t kImageType = 7;
inline constexpr std::size_t kImageHeaderSize = 32;

// The buffer knows its real size: whatever a file writes into its header, no operation reads
// or writes outside these bytes.
class Image {
 public:
  explicit Image(std::size_t size);  // zero-filled, 16-byte aligned
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }

  // Little-endian 32-bit header field at byte offset (0 when it lies outside the buffer).
  std::uint32_t field(std::size_t offset) const;
  void set_field(std::size_t offset, std::uint32_t value);

  std::uint32_t type() const { return field(0); }
  std::uint32_t bytes_per_pixel() const { return field(4); }
  std::uint32_t width() const { return field(8); }
  std::uint32_t height() const { return field(12); }
  std::uint32_t pitch() const { return field(16); }

 private:
  struct AlignedFree {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t[], AlignedFree> data_;
  std::size_t size_ = 0;
};

using ImagePtr = std::unique_ptr<Image>;

// w x h pixels at the screen's depth (depth 0), every byte of every row the colour (0 when
// none). None when w or h is not positive, no screen is open, or memory runs out.
ImagePtr create_image(std::int32_t w, std::int32_t h, OptColour colour, std::int32_t depth);
void destroy_image(ImagePtr& image);

enum class BlitMode : std::int32_t { copy = 0 };

// Copies the rectangle (x1, y1)-(x2, y2) of the image (with relative set, (x2, y2) is an
// offset from (x1, y1)) to the mapped point (x, y). Source corners are clamped into the image,
// the destination is clipped to the view; a depth other than the screen's draws nothing.
// Reads the 32-byte header when the first word is 7, the 4-byte legacy header otherwise.
void put_image(double x, double y, const Image& image, std::int32_t x1, std::int32_t y1,
               std::int32_t x2, std::int32_t y2, bool relative, BlitMode mode);

}  // namespace fp
