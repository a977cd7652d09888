// Builds BMP and block files byte by byte for the loader tests and the fuzz seeds. Every field
// can be set to a value no sane writer would use.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace fp::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A picture as palette indices, top row first.
using Picture = std::vector<std::vector<std::uint8_t>>;

inline Picture filled_picture(int width, int height, std::uint8_t (*index)(int x, int y)) {
  Picture p(height, std::vector<std::uint8_t>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p[y][x] = index(x, y);
  return p;
}

struct BmpFields {
  std::uint32_t info_size = 40;
  std::uint32_t bits = 8;
  std::uint32_t compression = 0;
  bool top_down = false;
  std::uint32_t planes = 1;
  // Palette entries written (the reader always takes 2^bits of them); default: 2^bits entries.
  std::optional<std::vector<Rgb>> palette;
  // Picture rows top first; encoded at `bits` per pixel (1, 4 or 8).
  Picture picture;
  // Raw pixel data to write instead of the encoded picture (run-length data, odd layouts).
  std::optional<Bytes> raw_pixels;
  std::optional<std::int32_t> width;          // default: the picture's width
  std::optional<std::int32_t> height;         // default: the picture's height (negated top-down)
  std::optional<std::uint32_t> pixel_offset;  // default: right after the palette

#define FP_BMP_SETTER(field)                       \
  BmpFields& with_##field(decltype(field) value) { \
    field = std::move(value);                      \
    return *this;                                  \
  }
  FP_BMP_SETTER(info_size)
  FP_BMP_SETTER(bits)
  FP_BMP_SETTER(compression)
  FP_BMP_SETTER(top_down)
  FP_BMP_SETTER(planes)
  FP_BMP_SETTER(palette)
  FP_BMP_SETTER(picture)
  FP_BMP_SETTER(raw_pixels)
  FP_BMP_SETTER(width)
  FP_BMP_SETTER(height)
  FP_BMP_SETTER(pixel_offset)
#undef FP_BMP_SETTER
};

// The colour of entry i in the test palettes: distinct from the default palette everywhere.
inline Rgb test_colour(std::size_t i) {
  return Rgb{static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(i * 13 + 2),
             static_cast<std::uint8_t>(i * 29 + 3)};
}

inline Bytes encode_rows(const Picture& picture, std::uint32_t bits, bool top_down) {
  Bytes out;
  const std::size_t h = picture.size();
  for (std::size_t k = 0; k < h; ++k) {
    const auto& row = picture[top_down ? k : h - 1 - k];
    Bytes packed((row.size() * bits + 31) / 32 * 4, 0);
    for (std::size_t x = 0; x < row.size(); ++x) {
      if (bits == 8) {
        packed[x] = row[x];
      } else if (bits == 4) {
        packed[x / 2] |= static_cast<std::uint8_t>((row[x] & 0x0F) << ((x % 2) ? 0 : 4));
      } else if (bits == 1) {
        packed[x / 8] |= static_cast<std::uint8_t>((row[x] & 1) << (7 - x % 8));
      }
    }
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

inline Bytes build_bmp(const BmpFields& s) {
  Bytes b;
  const std::size_t pic_w = s.picture.empty() ? 0 : s.picture[0].size();
  const std::int32_t w = s.width.value_or(static_cast<std::int32_t>(pic_w));
  std::int32_t h = s.height.value_or(static_cast<std::int32_t>(s.picture.size()));
  if (!s.height && s.top_down) h = -h;

  b.push_back('B');
  b.push_back('M');
  put_u32(b, 2, 0);  // file size, patched below
  put_u32(b, 6, 0);
  put_u32(b, 14, s.info_size);
  if (s.info_size == 12) {
    put_u16(b, 18, static_cast<std::uint32_t>(w));
    put_u16(b, 20, static_cast<std::uint32_t>(h));
    put_u16(b, 22, s.planes);
    put_u16(b, 24, s.bits);
  } else {
    put_u32(b, 18, static_cast<std::uint32_t>(w));
    put_u32(b, 22, static_cast<std::uint32_t>(h));
    put_u16(b, 26, s.planes);
    put_u16(b, 28, s.bits);
    put_u32(b, 30, s.compression);
  }
  b.resize(14 + s.info_size, 0);

  const std::size_t entry = s.info_size == 12 ? 3 : 4;
  std::vector<Rgb> pal;
  if (s.palette) {
    pal = *s.palette;
  } else if (s.bits <= 8) {
    for (std::size_t i = 0; i < (std::size_t{1} << s.bits); ++i) pal.push_back(test_colour(i));
  }
  for (const Rgb& c : pal) {
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    if (entry == 4) b.push_back(0);
  }
  put_u32(b, 10, s.pixel_offset.value_or(static_cast<std::uint32_t>(b.size())));
  const Bytes pixels = s.raw_pixels ? *s.raw_pixels : encode_rows(s.picture, s.bits, s.top_down);
  b.insert(b.end(), pixels.begin(), pixels.end());
  put_u32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// An 8-bit run-length BMP of huge height whose data are line ends only, on to the file's end:
// nothing ever ends its picture.
inline Bytes endless_rle_bmp() {
  return build_bmp(BmpFields()
                       .with_bits(8)
                       .with_compression(1)
                       .with_raw_pixels(Bytes(64, 0))
                       .with_width(512)
                       .with_height(0x7FFFFFFF));
}

// A block file: 0xFE + 32-bit length, or 0xFD + 4 ignored bytes + 16-bit length; then payload.
inline Bytes build_block(std::uint8_t magic, std::uint32_t length, const Bytes& payload) {
  Bytes b(magic == 0xFD ? 7 : 5, 0);
  b[0] = magic;
  if (magic == 0xFD) {
    b[1] = 0x12;  // never read: any value
    b[4] = 0x78;
    put_u16(b, 5, length);
  } else {
    put_u32(b, 1, length);
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// The 32-byte Image header followed by its pixels, as a block payload.
inline Bytes image_payload(std::uint32_t bpp, std::uint32_t width, std::uint32_t height,
                           std::uint32_t pitch, const Bytes& pixels) {
  Bytes b(32, 0);
  put_u32(b, 0, 7);
  put_u32(b, 4, bpp);
  put_u32(b, 8, width);
  put_u32(b, 12, height);
  put_u32(b, 16, pitch);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

}  // namespace fp::testing
