// What the fuzz targets share: a fresh headless screen per input, the format oracle for block
// files, and the preview's three strips with the check that they stay inside their pane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/backend.h"
#include "platform/draw/drawing_parts.h"
#include "platform/draw/image.h"
#include "platform/draw/view.h"
#include "platform/runtime_fwd.h"
#include "platform/screen.h"

namespace fp::fuzz {

// A finding: say what broke and stop, so that libFuzzer (or the replay) keeps the input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// The screen is opened once; every input then starts from all-0 pixels, the default palette
// and no view or window, as the preview would find them.
inline void fresh_screen() {
  if (!drawing_parts().screen.open) {
    reset_runtime("headless");
    open_screen(640, 480, 8, 1, true, 0);
  }
  DrawingParts& rt = drawing_parts();
  {
    std::lock_guard lock(rt.lock.frame_mutex);
    std::memset(rt.screen.pixels.data(), 0, rt.screen.pixels.size());
    // Written outside the drawing operations: what the rows are known to hold is gone.
    mark_rows_changed(rt, 0, rt.screen.height - 1);
  }
  rt.screen.palette = default_palette();
  rt.screen.palette_changed = false;  // set again only by a palette write
  reset_window();
  reset_view();
}

// One input's starting point: a fresh screen and a fresh preview Image, with what both held.
struct PreviewStart {
  ImagePtr image;
  std::vector<std::uint8_t> image_before;
  Palette palette_before;
};

inline PreviewStart fresh_preview_image() {
  fresh_screen();
  PreviewStart start;
  start.image = create_image(512, 9, std::nullopt, 0);
  check(start.image != nullptr, "create_image");
  start.image_before.assign(start.image->bytes().begin(), start.image->bytes().end());
  start.palette_before = drawing_parts().screen.palette;
  return start;
}

// What a block file must leave in a destination that held `before`: its payload bytes over
// the start, cut to the length, to what the file holds and to the destination's size. The
// format stated once more, independently of the reader.
inline std::vector<std::uint8_t> expected_block(std::span<const std::uint8_t> file,
                                                std::vector<std::uint8_t> before,
                                                std::int32_t& result) {
  result = 3;
  std::uint64_t length = 0;
  std::size_t start = 0;
  if (file.size() >= 5 && file[0] == 0xFE) {
    length = file[1] | file[2] << 8 | file[3] << 16 | std::uint64_t{file[4]} << 24;
    start = 5;
  } else if (file.size() >= 7 && file[0] == 0xFD) {
    length = file[5] | file[6] << 8;
    start = 7;
  } else {
    return before;
  }
  if (length == 0) return before;
  result = 0;
  const std::uint64_t n = std::min<std::uint64_t>({length, file.size() - start, before.size()});
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(start), n, before.begin());
  return before;
}

// The preview pane of the file dialog: 170 x 300 at (440, 90), frame colour 7.
inline constexpr std::int32_t kPaneLeft = 440;
inline constexpr std::int32_t kPaneTop = 90;
inline constexpr std::int32_t kPaneWidth = 170;
inline constexpr std::int32_t kPaneHeight = 300;

// Copies the three strips as the preview does and checks that no pixel outside the pane and
// its frame changed (the screen was all 0 before).
inline void draw_strips_inside_pane(const Image& image) {
  set_view(kPaneLeft, kPaneTop, kPaneLeft + kPaneWidth - 1, kPaneTop + kPaneHeight - 1, 0, 7);
  set_window(0, 0, kPaneWidth - 1, kPaneHeight - 1, true);
  put_image(2, 2, image, 0, 1, 127, 7, true, BlitMode::copy);
  put_image(2, 10, image, 128, 1, 127, 7, true, BlitMode::copy);
  put_image(2, 18, image, 256, 1, 127, 7, true, BlitMode::copy);
  reset_window();
  reset_view();
  // Compared with memcmp a row span at a time: the check must not cost more than the load.
  const DrawingParts& rt = drawing_parts();
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(rt.screen.width), 0);
  const auto zero = [&](std::int32_t y, std::int32_t x1, std::int32_t x2) {  // [x1, x2)
    if (x2 <= x1) return true;
    const std::uint8_t* row =
        rt.screen.pixels.data() + static_cast<std::size_t>(y) * rt.screen.width;
    return std::memcmp(row + x1, zeros.data(), static_cast<std::size_t>(x2 - x1)) == 0;
  };
  const std::int32_t left = kPaneLeft - 1, right = kPaneLeft + kPaneWidth;  // frame columns
  const std::int32_t top = kPaneTop - 1, bottom = kPaneTop + kPaneHeight;   // frame rows
  for (std::int32_t y = 0; y < rt.screen.height; ++y) {
    const bool ok = (y < top || y > bottom)
                        ? zero(y, 0, rt.screen.width)
                        : zero(y, 0, left) && zero(y, right + 1, rt.screen.width);
    check(ok, "a strip was drawn outside the preview pane");
  }
}

}  // namespace fp::fuzz
