// Reading a BMP of 1, 4 or 8 bits into an Image. In order: the bounded little-endian reader;
// the header and its checks; where rows land in the Image; uncompressed rows; run-length rows;
// read_bmp, which sets the palette and picks the row reader.
#include "files/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/draw/drawing_parts.h"
#include "platform/screen.h"

namespace fp {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
// The file header and the longest info header the reader looks into (up to the alpha mask).
constexpr std::size_t kHeaderBytes = 70;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;

// Little-endian reads of the header bytes that fail, rather than read past the end, when the
// file is too short.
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

// Bytes of the pixels [0, count) of a row at bits per pixel.
std::uint64_t bytes_for(std::uint64_t count, std::uint32_t bits) {
  return (count * bits + 7) / 8;
}

// Landing rows that lie this close together in the file are fetched in one request.
constexpr std::size_t kRowBatchBytes = 64 * 1024;

// Uncompressed rows, in file order. Only the rows that land in the Image are fetched, and of
// each only the bytes of its clipped columns: a huge picture or a long file costs no more than
// the preview's rows.
std::int32_t read_rows(ByteSource& in, const BmpHeader& h, std::uint64_t offset,
                       const Target& target) {
  const auto height = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
  const std::uint64_t available = in.size() > offset ? in.size() - offset : 0;
  const std::uint64_t whole_rows = available / row_bytes;  // rows the file holds completely
  const bool top_down = h.height < 0;
  const std::uint64_t need = bytes_for(target.columns, h.bits);
  const auto file_row_of = [&](std::uint64_t y) { return top_down ? y : height - 1 - y; };

  // The landing rows the file holds lie in one band of file rows.
  std::uint64_t band_first = 0;
  std::uint64_t band_last = 0;
  bool band = false;
  for (std::uint64_t y = 0; y < target.rows; ++y) {
    const std::uint64_t file_row = file_row_of(y);
    if (file_row >= whole_rows) continue;
    band_first = band ? std::min(band_first, file_row) : file_row;
    band_last = band ? std::max(band_last, file_row) : file_row;
    band = true;
  }
  std::span<const std::uint8_t> batch;
  if (band && need > 0 && (band_last - band_first) * row_bytes + need <= kRowBatchBytes) {
    batch = in.read(offset + band_first * row_bytes,
                    static_cast<std::size_t>((band_last - band_first) * row_bytes + need));
  } else {
    band = false;
  }

  bool missing = whole_rows < height;
  for (std::uint64_t y = 0; y < target.rows; ++y) {
    const std::uint64_t file_row = file_row_of(y);
    if (file_row >= whole_rows) continue;  // past the end of the file: never read
    const std::span<std::uint8_t> dst = target.row(y);
    if (dst.empty()) continue;
    const std::uint64_t count = bytes_for(dst.size(), h.bits);
    std::span<const std::uint8_t> src;
    if (band) {
      const std::uint64_t at = (file_row - band_first) * row_bytes;
      if (at < batch.size()) src = batch.subspan(static_cast<std::size_t>(at));
    } else {
      src = in.read(offset + file_row * row_bytes, static_cast<std::size_t>(count));
    }
    if (src.size() < count) {  // the file shrank while it was read
      missing = true;
      continue;
    }
    if (h.bits == 8) {
      // One index per byte, as the Image holds them: a row is a plain copy.
      std::memmove(dst.data(), src.data(), dst.size());
      continue;
    }
    for (std::uint64_t x = 0; x < dst.size(); ++x) dst[x] = pixel_of(src.data(), x, h.bits);
  }
  return missing ? kResultBadFile : kResultOk;
}

// Run-length data, fetched forward in chunks.
class RunStream {
 public:
  explicit RunStream(ByteSource& in) : in_(in) {}
  // count bytes at pos, or null where the file ends first.
  const std::uint8_t* at(std::uint64_t pos, std::size_t count) {
    if (pos < start_ || pos - start_ > chunk_.size() || count > chunk_.size() - (pos - start_)) {
      start_ = pos;
      chunk_ = in_.read(pos, std::max(count, kChunk));
      if (chunk_.size() < count) return nullptr;
    }
    return chunk_.data() + (pos - start_);
  }

 private:
  static constexpr std::size_t kChunk = 16 * 1024;
  ByteSource& in_;
  std::uint64_t start_ = 0;
  std::span<const std::uint8_t> chunk_;
};

// How run-length data ends: its end-of-picture mark or its last row reached, the file ending
// first, or still going on at kMaxRunLengthBytes.
enum class RunLengthEnd { complete, cut, too_long };

// Run-length data (bottom-up only). Runs are cut at the picture's right edge and moves past the
// picture end the decoding; pixels land only where the Image takes them, so a run costs at most
// what it writes. Without a target nothing is written: that pass only finds how the data ends.
RunLengthEnd decode_rle(ByteSource& in_source, const BmpHeader& h, std::uint64_t offset,
                        const Target* target) {
  RunStream in(in_source);
  const auto width = static_cast<std::uint64_t>(h.width);
  const auto height = static_cast<std::uint64_t>(h.height);
  const bool four_bit = h.compression == kCompressionRle4;
  std::uint64_t x = 0;
  std::uint64_t file_row = 0;  // 0 is the bottom row
  std::uint64_t pos = offset;
  while (file_row < height) {
    if (pos - offset >= kMaxRunLengthBytes) return RunLengthEnd::too_long;
    const std::uint8_t* op = in.at(pos, 2);
    if (op == nullptr) return RunLengthEnd::cut;
    const std::uint8_t count = op[0];
    const std::uint8_t value = op[1];
    pos += 2;
    // Pixels x .. end - 1 of this op that land: inside the picture's width and the Image's row.
    const std::span<std::uint8_t> dst =
        target != nullptr ? target->row(height - 1 - file_row) : std::span<std::uint8_t>{};
    const auto landing_end = [&](std::uint64_t n) {
      return std::min(std::min(x + n, std::max(x, width)), std::uint64_t{dst.size()});
    };
    if (count > 0) {  // a run of count pixels
      const std::uint64_t end = landing_end(count);
      for (std::uint64_t px = x; px < end; ++px) {
        const std::uint64_t i = px - x;
        dst[px] = four_bit ? ((i % 2) ? value & 0x0F : value >> 4) : value;
      }
      x += count;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++file_row;
    } else if (value == 1) {  // end of picture
      return RunLengthEnd::complete;
    } else if (value == 2) {  // move right and up
      const std::uint8_t* move = in.at(pos, 2);
      if (move == nullptr) return RunLengthEnd::cut;
      x += move[0];
      file_row += move[1];
      pos += 2;
    } else {  // value literal pixels, padded to an even byte count
      const std::uint64_t bytes = four_bit ? (value + 1) / 2 : value;
      const std::uint8_t* src = in.at(pos, static_cast<std::size_t>(bytes));
      if (src == nullptr) return RunLengthEnd::cut;
      const std::uint64_t end = landing_end(value);
      for (std::uint64_t px = x; px < end; ++px) {
        const std::uint64_t i = px - x;
        dst[px] = four_bit ? ((i % 2) ? src[i / 2] & 0x0F : src[i / 2] >> 4) : src[i];
      }
      x += value;
      pos += (bytes + 1) / 2 * 2;
    }
  }
  return RunLengthEnd::complete;  // every row of the picture was reached
}

}  // namespace

std::int32_t read_bmp(ByteSource& source, Image& destination, Palette* palette) {
  DrawingParts& rt = drawing_parts();
  if (!rt.screen.open) return kResultCannot;

  // Every header field lies in the first kHeaderBytes; copied, since the source's bytes last
  // only until its next read.
  std::array<std::uint8_t, kHeaderBytes> head_bytes{};
  const std::span<const std::uint8_t> head_read = source.read(0, kHeaderBytes);
  std::copy(head_read.begin(), head_read.end(), head_bytes.begin());
  const Reader in(std::span<const std::uint8_t>(head_bytes.data(), head_read.size()));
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
  {
    const std::span<const std::uint8_t> table =
        source.read(palette_offset, static_cast<std::size_t>(entries * h.entry_size));
    // Entries wholly in the file, then the one the file may cut and those past its end.
    const std::uint64_t whole = std::min<std::uint64_t>(entries, table.size() / h.entry_size);
    const std::uint8_t* entry = table.data();
    for (std::uint64_t i = 0; i < whole; ++i, entry += h.entry_size)
      colours[i] = Rgb{entry[2], entry[1], entry[0]};
    const auto byte_or_white = [&](std::uint64_t at) -> std::uint8_t {
      return at < table.size() ? table[static_cast<std::size_t>(at)] : 255;
    };
    for (std::uint64_t i = whole; i < entries; ++i) {
      const std::uint64_t at = i * h.entry_size;
      colours[i] = Rgb{byte_or_white(at + 2), byte_or_white(at + 1), byte_or_white(at)};
    }
  }

  const auto height = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
  const Target target{destination, std::min<std::uint64_t>(h.width, destination.width()),
                      std::min<std::uint64_t>(height, destination.height()), destination.pitch()};

  const bool run_length = h.compression == kCompressionRle8 || h.compression == kCompressionRle4;
  // The rows shown are the last a bottom-up file holds, so run-length data is decoded from its
  // start every load. Data that goes on past kMaxRunLengthBytes is refused whole, before the
  // palette is touched: decoding only its first part would show some rows of a complete file.
  if (run_length && decode_rle(source, h, pixel_offset, nullptr) == RunLengthEnd::too_long)
    return kResultBadFile;

  const std::lock_guard<std::recursive_mutex> lock(rt.lock.frame_mutex);
  const std::span<const Rgb> used(colours.data(), entries);
  if (palette != nullptr)
    std::copy(used.begin(), used.end(), palette->begin());
  else
    set_palette_entries(0, used);

  if (run_length)
    return decode_rle(source, h, pixel_offset, &target) == RunLengthEnd::complete ? kResultOk
                                                                                  : kResultBadFile;
  return read_rows(source, h, pixel_offset, target);
}

std::int32_t read_bmp(std::span<const std::uint8_t> file, Image& destination, Palette* palette) {
  MemorySource source(file);
  return read_bmp(source, destination, palette);
}

}  // namespace fp
