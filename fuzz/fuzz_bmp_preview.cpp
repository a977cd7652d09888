// BMP -> the preview's 512 x 9 Image -> the three strips, checking what the palette may do:
// only entries 0 .. 2^bits - 1 of a 1-to-8-bit file may change, and nothing on a refusal.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/load_from_bytes.h"
#include "fuzz/fuzz_support.h"

namespace {

// The bit count the header gives, or 0 when the header does not get that far.
std::uint32_t bits_of(std::span<const std::uint8_t> f) {
  if (f.size() < 18) return 0;
  const std::uint32_t info = f[14] | f[15] << 8 | f[16] << 16 | std::uint32_t{f[17]} << 24;
  const std::size_t at = info == 12 ? 24 : 28;
  if (f.size() < at + 2) return 0;
  return f[at] | f[at + 1] << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data[0] != fp::kBmpFirstByte) return 0;  // block files have their own target
  const std::span<const std::uint8_t> file(data, size);
  auto [image, before, palette_before] = fp::fuzz::fresh_preview_image();

  const std::int32_t result = fp::load_from_bytes(file, *image, nullptr);

  fp::fuzz::check(result == 0 || result == 1 || result == 3, "BMP result");
  const auto bytes = image->bytes();
  fp::fuzz::check(std::equal(before.begin(), before.begin() + fp::kImageHeaderSize, bytes.begin()),
                  "a BMP changed the Image header");
  const fp::Palette& palette = fp::screen_pixels().palette;
  const std::uint32_t bits = bits_of(file);
  const std::size_t may_change = (result == 1 || bits > 8) ? 0 : (std::size_t{1} << bits);
  for (std::size_t i = may_change; i < palette.size(); ++i)
    fp::fuzz::check(palette[i] == palette_before[i], "palette entry beyond 2^bits changed");
  const bool palette_written = fp::screen_pixels().palette_changed;
  if (result == 1) fp::fuzz::check(!palette_written, "a BMP that cannot be read wrote the palette");
  // The palette is written before any pixel, so a refusal before it leaves the Image alone.
  if (result == 1 || (result == 3 && !palette_written))
    fp::fuzz::check(std::equal(before.begin(), before.end(), bytes.begin()),
                    "a refused BMP changed the Image");

  fp::fuzz::draw_strips_inside_pane(*image);
  fp::destroy_image(image);
  return 0;
}
