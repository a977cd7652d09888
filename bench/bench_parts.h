// The parts of the benchmark executable and the frames they share.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fp::bench {

struct Frames {
  std::vector<std::uint8_t> random;          // every index equally likely
  std::vector<std::uint8_t> dialog;          // the dialog previewing the block sample
  std::vector<std::uint8_t> dialog_bmp;      // the dialog previewing the 8-bit BMP sample
  std::array<std::uint32_t, 256> lut{};      // the default palette as XRGB8888
  std::array<std::uint32_t, 256> bmp_lut{};  // the palette after previewing the BMP
};
Frames make_frames();

void register_convert(const Frames& frames);  // palette conversion
void register_present(const Frames& frames);  // the presentation step
void register_program(const Frames& frames);  // program frames and drawing primitives
void register_scale(const Frames& frames);    // the presentation step at a factor
// The ImGui peer's headless frames (where libimgui-dev is installed: FONTPICK_BENCH_PEER).
void register_peer(const Frames& frames);

}  // namespace fp::bench
