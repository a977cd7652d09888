// Reading a BMP of 1, 4 or 8 bits into an Image. In order: the bounded little-endian reader;
// the header and its checks; where rows land in the Image; uncompressed rows; run-length rows;
// read_bmp, which sets the palette and picks the row reader.
#include "files/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/runtime.h"
#include "platform/screen.h"

namespace fp {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;

// Little-endian reads that fail, rather than read past the end, when the file is too short.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> file) : file_(file) {}
  bool has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= file_.size() && count <= file_.size() - offset;
  }
  bool u16(std::uint64_t offset, std::uint32_t& out) const {
    if (!has(offset, 2)) return false;
    out = std::uint32_t{file_[offset]} | std::uint32_t{file_[offset + 1]} << 8;
    return true;
  }
  bool u32(std::uint64_t offset, std::uint32_t& out) const {
    if (!has(offset, 4)) return false;
    out = std::uint32_t{file_[offset]} | std::uint32_t{file_[offset + 1]} << 8 |
          std::uint32_t{file_[offset + 2]} << 16 | std::uint32_t{file_[offset + 3]} << 24;
    return true;
  }
  bool i32(std::uint64_t offset, std::int64_t& out) const {
    std::uint32_t u = 0;
    if (!u32(offset, u)) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  // The byte at offset, or fallback past the end.
  std::uint8_t byte_or(std::uint64_t offset, std::uint8_t fallback) const {
    return offset < file_.size() ? file_[offset] : fallback;
  }
  std::uint64_t size() const { return file_.size(); }
  const std::uint8_t* at(std::uint64_t offset) const { return file_.data() + offset; }

 private:
  std::span<const std::uint8_t> file_;
};

struct BmpHeader {
  std::uint32_t pixel_offset = 0;
  std::uint32_t info_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative means top row first
  std::uint32_t planes = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = kCompressionNone;
  std::uint64_t entry_size = 4;  // bytes per palette entry
};

// The file header and the fields each info-header size carries. false: result 3.
bool parse_header(const Reader& in, BmpHeader& h) {
  std::uint32_t signature = 0;
  if (!in.u16(0, signature) || !in.u32(10, h.pixel_offset) || !in.u32(14, h.info_size))
    return false;
  if (signature != ('B' | 'M' << 8)) return false;
  const std::uint32_t size = h.info_size;
  if (size == 12) {
    std::uint32_t w = 0, hh = 0;
    if (!in.u16(18, w) || !in.u16(20, hh) || !in.u16(22, h.planes) || !in.u16(24, h.bits))
      return false;
    h.width = w;
    h.height = hh;
    h.entry_size = 3;
    return true;
  }
  if (size < 16) return false;
  if (!in.i32(18, h.width) || !in.i32(22, h.height) || !in.u16(26, h.planes) || !in.u16(28, h.bits))
    return false;
  if (size >= 20 && !in.u32(30, h.compression)) return false;
  std::uint32_t unused = 0;
  if (size >= 24 && !in.u32(34, unused)) return false;  // image size
  if (size >= 108) {
    // 16 bytes skipped, then the red, green, blue and alpha masks, which only pictures of
    // more than 8 bits would use; they are refused before that matters.
    for (std::uint64_t mask_offset = 54; mask_offset < 70; mask_offset += 4)
      if (!in.u32(mask_offset, unused)) return false;
  }
  return true;
}

// The header checks, plus the bit counts and run-length forms that cannot be decoded.
std::int32_t check_header(const BmpHeader& h) {
  if (h.planes > 1 || h.width <= 0 || h.height == 0 || h.compression > kCompressionBitfields)
    return kResultBadFile;
  if (h.height < 0 && h.compression != kCompressionNone && h.compression != kCompressionBitfields)
    return kResultBadFile;
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:  // 0, 2, 3, 5..7, 9.., above 32: no picture layout to read them by
      return kResultBadFile;
  }
  if (h.compression == kCompressionRle8 && h.bits != 8) return kResultBadFile;
  if (h.compression == kCompressionRle4 && h.bits != 4) return kResultBadFile;
  return kResultOk;
}

// Where the Image's own header lets a picture row go, and how much of it the real buffer holds.
struct Target {
  Image& image;
  std::uint64_t columns = 0;  // clipped to the picture and to the Image's width
  std::uint64_t rows = 0;     // clipped to the picture and to the Image's height
  std::uint64_t pitch = 0;

  // Pixel bytes of row y that may be written: at most columns, never past the buffer.
  std::span<std::uint8_t> row(std::uint64_t y) const {
    const std::uint64_t start = kImageHeaderSize + y * pitch;  // y < 2^32, pitch < 2^32
    const std::uint64_t size = image.size();
    if (y >= rows || start >= size) return {};
    return image.bytes().subspan(start, std::min(columns, size - start));
  }
};

std::uint8_t pixel_of(const std::uint8_t* row, std::uint64_t x, std::uint32_t bits) {
  switch (bits) {
    case 8:
      return row[x];
    case 4:
      return (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
    default:  // 1
      return (row[x / 8] >> (7 - x % 8)) & 0x01;
  }
}

// Uncompressed rows, in file order; only the rows that land in the Image are looked at, so a
// huge height on a small file costs nothing.
std::int32_t read_rows(const Reader& in, const BmpHeader& h, std::uint64_t offset,
                       const Target& target) {
  const auto height = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
  const std::uint64_t available = in.size() > offset ? in.size() - offset : 0;
  const std::uint64_t whole_rows = available / row_bytes;  // rows the file holds completely
  const bool top_down = h.height < 0;
  for (std::uint64_t y = 0; y < target.rows; ++y) {
    const std::uint64_t file_row = top_down ? y : height - 1 - y;
    if (file_row >= whole_rows) continue;  // past the end of the file: never read
    const std::uint8_t* src = in.at(offset + file_row * row_bytes);
    const std::span<std::uint8_t> dst = target.row(y);
    if (h.bits == 8) {
      // One index per byte, as the Image holds them: a row is a plain copy.
      if (!dst.empty()) std::memmove(dst.data(), src, dst.size());
      continue;
    }
    for (std::uint64_t x = 0; x < dst.size(); ++x) dst[x] = pixel_of(src, x, h.bits);
  }
  return whole_rows >= height ? kResultOk : kResultBadFile;
}

// Run-length data (bottom-up only). Runs are cut at the picture's right edge and moves past the
// picture end the decoding; pixels land only where the Image takes them.
std::int32_t read_rle(const Reader& in, const BmpHeader& h, std::uint64_t offset,
                      const Target& target) {
  const auto width = static_cast<std::uint64_t>(h.width);
  const auto height = static_cast<std::uint64_t>(h.height);
  const bool four_bit = h.compression == kCompressionRle4;
  std::uint64_t x = 0;
  std::uint64_t file_row = 0;  // 0 is the bottom row
  std::uint64_t pos = offset;
  const auto put = [&](std::uint64_t px, std::uint8_t value) {
    if (px >= width) return;
    const std::span<std::uint8_t> dst = target.row(height - 1 - file_row);
    if (px < dst.size()) dst[px] = value;
  };
  while (file_row < height) {
    if (!in.has(pos, 2)) return kResultBadFile;
    const std::uint8_t count = *in.at(pos);
    const std::uint8_t value = *in.at(pos + 1);
    pos += 2;
    if (count > 0) {  // a run of count pixels
      const std::uint64_t end = std::min(x + count, std::max(x, width));
      for (std::uint64_t px = x; px < end; ++px) {
        const std::uint64_t i = px - x;
        put(px, four_bit ? ((i % 2) ? value & 0x0F : value >> 4) : value);
      }
      x += count;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++file_row;
    } else if (value == 1) {  // end of picture
      return kResultOk;
    } else if (value == 2) {  // move right and up
      if (!in.has(pos, 2)) return kResultBadFile;
      x += *in.at(pos);
      file_row += *in.at(pos + 1);
      pos += 2;
    } else {  // value literal pixels, padded to an even byte count
      const std::uint64_t bytes = four_bit ? (value + 1) / 2 : value;
      if (!in.has(pos, bytes)) return kResultBadFile;
      const std::uint8_t* src = in.at(pos);
      const std::uint64_t end = std::min(x + value, std::max(x, width));
      for (std::uint64_t px = x; px < end; ++px) {
        const std::uint64_t i = px - x;
        put(px, four_bit ? ((i % 2) ? src[i / 2] & 0x0F : src[i / 2] >> 4) : src[i]);
      }
      x += value;
      pos += (bytes + 1) / 2 * 2;
    }
  }
  return kResultOk;  // every row of the picture was reached
}

}  // namespace

std::int32_t read_bmp(std::span<const std::uint8_t> file, Image& destination, Palette* palette) {
  Runtime& rt = runtime();
  if (!rt.screen_open) return kResultCannot;

  const Reader in(file);
  BmpHeader h;
  if (!parse_header(in, h)) return kResultBadFile;
  if (const std::int32_t r = check_header(h); r != kResultOk) return r;
  // Only palette indices into a 1-byte-per-pixel Image can be carried out; a block file
  // read earlier may have left any header in the buffer.
  if (h.bits > 8 || destination.type() != kImageType || destination.bytes_per_pixel() != 1)
    return kResultCannot;

  const std::uint64_t palette_offset = kFileHeaderSize + h.info_size;
  const std::uint64_t entries = std::uint64_t{1} << h.bits;
  std::uint64_t pixel_offset = h.pixel_offset;
  if (pixel_offset == 0) pixel_offset = palette_offset + entries * h.entry_size;

  // Every entry the bit count allows is read; bytes past the end of the file read as 255.
  std::array<Rgb, 256> colours{};
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at = palette_offset + i * h.entry_size;
    colours[i] = Rgb{in.byte_or(at + 2, 255), in.byte_or(at + 1, 255), in.byte_or(at, 255)};
  }

  const auto height = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
  const Target target{destination, std::min<std::uint64_t>(h.width, destination.width()),
                      std::min<std::uint64_t>(height, destination.height()), destination.pitch()};

  const std::lock_guard<std::recursive_mutex> lock(rt.frame_mutex);
  const std::span<const Rgb> used(colours.data(), entries);
  if (palette != nullptr)
    std::copy(used.begin(), used.end(), palette->begin());
  else
    set_palette_entries(0, used);

  if (h.compression == kCompressionRle8 || h.compression == kCompressionRle4)
    return read_rle(in, h, pixel_offset, target);
  return read_rows(in, h, pixel_offset, target);
}

}  // namespace fp
