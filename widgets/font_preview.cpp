#include "widgets/font_preview.h"

#include <optional>

#include "files/load_cache.h"
#include "platform/draw/colour.h"
#include "platform/platform.h"
#include "widgets/panel.h"
#include "widgets/program_state.h"

namespace fp {

namespace {

constexpr std::int32_t kImageWidth = 512;
constexpr std::int32_t kImageHeight = 9;

struct Strip {
  std::int32_t source_x;
  std::int32_t dest_y;
};
// Rows 1-8 of columns 0-383, one 128-column strip under the other.
constexpr Strip kStrips[] = {{0, 2}, {128, 10}, {256, 18}};

}  // namespace

void font_preview(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t ox,
                  std::int32_t oy, const std::string& name) {
  if (!name.empty()) g_preview_name = name;
  // The sum in 64 bits: in 32 it could overflow; the panel then wraps as every widget's does.
  open_panel(static_cast<std::int32_t>(std::int64_t{ox} + x),
             static_cast<std::int32_t>(std::int64_t{oy} + y), w, h, colour::light_grey);

  // A fresh buffer every call; the file is looked at every call too, so a file changed on disk
  // shows at once (its bytes are read again only when it changed).
  ImagePtr image = create_image(kImageWidth, kImageHeight, std::nullopt, 0);
  if (!image) return;
  if (!g_preview_name.empty()) {
    // Opened as named, relative to the working directory; no palette buffer, so a BMP's
    // colours become the screen's. The result is not looked at.
    load_block(g_preview_file, g_preview_name, *image, nullptr);
    for (const Strip& strip : kStrips)
      put_image(2, strip.dest_y, *image, strip.source_x, 1, 127, 7, true, BlitMode::copy);
  }
  destroy_image(image);
}

}  // namespace fp
