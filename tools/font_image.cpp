/*
 * Turns a FontPicture into bytes, as an Image payload or a BMP, and computes the default palette.
 * A picture starts zeroed; put_header_row fills row 0 and put_cell the rows below it, so the two
 * can run in either order. image_payload and bmp_file then read the finished picture and return a
 * new buffer, writing their multi-byte fields through put_le.
 */
#include "tools/font_image.h"

namespace fp {

namespace {

constexpr std::size_t kImageHeaderSize = 32;
constexpr std::uint32_t kImageType = 7;

// Writes the low byte first whatever the machine's byte order: 512 in 4 bytes gives 00 02 00 00.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

void put_header_row(FontPicture& picture, std::uint8_t first_code, std::uint8_t last_code) {
  for (int x = 0; x < kFontImageWidth; ++x) picture.at(x, 0) = 0;
  picture.at(0, 0) = 0;  // version
  picture.at(1, 0) = first_code;
  picture.at(2, 0) = last_code;
  // The 64 widths take columns 3 to 66; the columns after them keep the 0 set above.
  for (int c = 0; c < kCellCount; ++c) picture.at(3 + c, 0) = kCellSize;
}

void put_cell(FontPicture& picture, int cell, std::span<const std::uint8_t, kCellSize> rows,
              std::uint8_t ink, std::uint8_t paper) {
  // Cell 2, for example, covers columns 16 to 23. Its rows start at picture row 1, below the
  // header row.
  const int x0 = cell * kCellSize;
  for (int r = 0; r < kCellSize; ++r)
    for (int k = 0; k < kCellSize; ++k)
      picture.at(x0 + k, 1 + r) = (rows[static_cast<std::size_t>(r)] >> k & 1) ? ink : paper;
}

std::vector<std::uint8_t> image_payload(const FontPicture& picture) {
  std::vector<std::uint8_t> image;
  put_le(image, kImageType, 4);
  put_le(image, 1, 4);  // bytes per pixel
  put_le(image, kFontImageWidth, 4);
  put_le(image, kFontImageHeight, 4);
  put_le(image, kFontImageWidth, 4);  // pitch: 512 is already a multiple of 16
  // The five fields take 20 bytes; zeros fill the header so that the pixels start at byte 32.
  image.resize(kImageHeaderSize, 0);
  image.insert(image.end(), picture.pixels.begin(), picture.pixels.end());
  return image;
}

std::vector<std::uint8_t> bmp_file(const FontPicture& picture, int bits,
                                   std::span<const Rgb8> colours, bool top_down) {
  // BMP rows are rounded up to a multiple of 4 bytes: 64, 256 and 512 bytes for 1, 4 and 8 bits.
  const std::uint32_t row_bytes =
      ((kFontImageWidth * static_cast<std::uint32_t>(bits) + 31) / 32) * 4;
  const std::uint32_t entries = 1u << bits;
  const std::uint32_t pixels_at = 14 + 40 + 4 * entries;
  const std::uint32_t pixel_bytes = row_bytes * kFontImageHeight;
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  put_le(bmp, pixels_at + pixel_bytes, 4);
  put_le(bmp, 0, 4);  // two reserved words
  put_le(bmp, pixels_at, 4);
  put_le(bmp, 40, 4);  // BITMAPINFOHEADER
  put_le(bmp, kFontImageWidth, 4);
  // A negative height marks a top-down BMP. The cast keeps its two's complement bits, so -9 is
  // written as F7 FF FF FF.
  put_le(bmp, static_cast<std::uint32_t>(top_down ? -kFontImageHeight : kFontImageHeight), 4);
  put_le(bmp, 1, 2);  // planes
  put_le(bmp, static_cast<std::uint32_t>(bits), 2);
  put_le(bmp, 0, 4);  // no compression
  put_le(bmp, pixel_bytes, 4);
  put_le(bmp, 2835, 4);  // 72 dpi
  put_le(bmp, 2835, 4);
  put_le(bmp, entries, 4);
  put_le(bmp, 0, 4);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const Rgb8 c = i < colours.size() ? colours[i] : Rgb8{0, 0, 0};
    // BMP colour tables hold blue, green, red and a zero byte.
    bmp.insert(bmp.end(), {c[2], c[1], c[0], 0});
  }
  for (int n = 0; n < kFontImageHeight; ++n) {
    const int y = top_down ? n : kFontImageHeight - 1 - n;
    std::vector<std::uint8_t> row(row_bytes, 0);
    for (int x = 0; x < kFontImageWidth; ++x) {
      const std::uint8_t v = picture.at(x, y);
      const int bit = x * bits;  // most significant bits are the leftmost pixel
      // With 1, 4 or 8 bits an index never straddles two bytes. At 4 bits, x = 3 starts at bit 12,
      // which is byte 1 with shift 0, the low half; the OR keeps the neighbour in the high half.
      row[static_cast<std::size_t>(bit / 8)] |=
          static_cast<std::uint8_t>((v & (entries - 1)) << (8 - bits - bit % 8));
    }
    bmp.insert(bmp.end(), row.begin(), row.end());
  }
  return bmp;
}

std::vector<Rgb8> default_palette_rgb() {
  std::vector<std::array<int, 3>> dac = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int g : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63})
    dac.push_back({g, g, g});
  // Nine runs of 24 hues: three brightnesses, each at three saturations.
  const int runs[9][5] = {{63, 0, 16, 31, 47}, {63, 31, 39, 47, 55}, {63, 45, 49, 54, 58},
                          {28, 0, 7, 14, 21},  {28, 14, 17, 21, 24}, {28, 20, 22, 24, 26},
                          {16, 0, 4, 8, 12},   {16, 8, 10, 12, 14},  {16, 11, 12, 13, 15}};
  // The 16 colours, 16 greys and 9 * 24 hues make 248 entries, and eight blacks complete the 256.
  for (const auto& run : runs) {
    const int hi = run[0];
    const int lo = run[1];
    const int up[5] = {lo, run[2], run[3], run[4], hi};          // lo rising to hi
    // Each leg leaves out its end corner because the next leg starts with it, so no hue repeats
    // within a run. In the first run red goes 0, 16, 31, 47 here, and 63 opens the next leg.
    for (int i = 0; i < 4; ++i) dac.push_back({up[i], lo, hi});  // blue to magenta
    for (int i = 4; i > 0; --i) dac.push_back({hi, lo, up[i]});  // magenta to red
    for (int i = 0; i < 4; ++i) dac.push_back({hi, up[i], lo});  // red to yellow
    for (int i = 4; i > 0; --i) dac.push_back({up[i], hi, lo});  // yellow to green
    for (int i = 0; i < 4; ++i) dac.push_back({lo, hi, up[i]});  // green to cyan
    for (int i = 4; i > 0; --i) dac.push_back({lo, up[i], hi});  // cyan to blue
  }
  while (dac.size() < 256) dac.push_back({0, 0, 0});
  std::vector<Rgb8> palette;
  for (const auto& c : dac) {
    Rgb8 rgb;
    // Scaling by 255 / 63 reaches full brightness: 21, 42 and 63 become 85, 170 and 255.
    for (int i = 0; i < 3; ++i)
      rgb[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(c[static_cast<std::size_t>(i)] * 255 / 63);
    palette.push_back(rgb);
  }
  return palette;
}

}  // namespace fp
