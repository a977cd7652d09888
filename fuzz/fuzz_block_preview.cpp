// Block file -> the preview's 512 x 9 Image -> the three strips through put_image. Whatever
// header the payload brings, nothing outside the buffer or the pane is touched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/load_from_bytes.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // BMPs have their own target.
  if (size > 0 && data[0] == fp::kBmpFirstByte) return 0;
  const std::span<const std::uint8_t> file(data, size);
  auto [image, before, palette_before] = fp::fuzz::fresh_preview_image();

  const std::int32_t result = fp::load_from_bytes(file, *image, nullptr);

  std::int32_t expected_result = 0;
  const std::vector<std::uint8_t> expected =
      fp::fuzz::expected_block(file, before, expected_result);
  fp::fuzz::check(result == expected_result, "block result");
  fp::fuzz::check(std::equal(expected.begin(), expected.end(), image->bytes().begin()),
                  "block bytes in the Image");
  fp::fuzz::check(fp::screen_pixels().palette == palette_before,
                  "a block file changed the palette");

  fp::fuzz::draw_strips_inside_pane(*image);
  fp::destroy_image(image);
  return 0;
}
