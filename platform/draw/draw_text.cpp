#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>

#include "platform/draw/clip_rect.h"
#include "platform/draw/draw.h"
#include "platform/draw/drawing_parts.h"
#include "platform/draw/view.h"

namespace fp {

namespace {

// For each glyph row byte, the 8 pixel bytes it sets as an 8-byte mask in memory order
// (bit k of the row sets the byte at offset k).
constexpr std::array<std::uint64_t, 256> make_row_masks() {
  std::array<std::uint64_t, 256> masks{};
  for (std::size_t bits = 0; bits < 256; ++bits) {
    std::uint64_t mask = 0;
    for (int k = 0; k < 8; ++k) {
      if ((bits >> k) & 1) {
        const int byte = std::endian::native == std::endian::little ? k : 7 - k;
        mask |= std::uint64_t{0xFF} << (8 * byte);
      }
    }
    masks[bits] = mask;
  }
  return masks;
}

constexpr std::array<std::uint64_t, 256> kRowMasks = make_row_masks();

}  // namespace

namespace {

// draw_text with the frame lock held.
void draw_text_held(DrawingParts& rt, double x, double y, const std::string& text,
                    OptColour colour) {
  if (!rt.screen.open || text.empty()) return;
  const std::uint8_t ink =
      static_cast<std::uint8_t>((colour ? *colour : rt.draw.foreground) & 0xFF);
  const TextFont& font = rt.draw.text_fonts[static_cast<std::size_t>(rt.draw.current_font)];
  const std::int64_t cell_w = font.width;
  const std::int64_t cell_h = font.height;
  const PixelPoint origin = map_point_held(rt, x, y);
  const ClipRect clip = clip_rect(rt);
  if (clip.empty()) return;

  // Glyph rows that fall inside the clip rectangle, the same for every character.
  const std::int64_t row_first = std::max<std::int64_t>(0, clip.y1 - origin.y);
  const std::int64_t row_last = std::min<std::int64_t>(cell_h - 1, clip.y2 - origin.y);
  if (row_first > row_last) return;
  note_glyphs_drawn(rt, text);

  // Held in locals: stores through a byte pointer may alias the runtime's fields, which the
  // compiler would otherwise reload for every glyph row.
  std::uint8_t* const pixels = rt.screen.pixels.data();
  const auto width = static_cast<std::size_t>(rt.screen.width);
  const std::uint64_t ink8 = 0x0101010101010101ULL * ink;

  // Characters wholly left of the clip rectangle are skipped without a loop.
  const std::int64_t count = static_cast<std::int64_t>(text.size());
  std::int64_t first = 0;
  if (origin.x + cell_w - 1 < clip.x1) first = (clip.x1 - origin.x - cell_w) / cell_w + 1;
  for (std::int64_t i = first; i < count; ++i) {
    const std::int64_t cell_x = origin.x + cell_w * i;
    if (cell_x > clip.x2) break;  // this one and all after it lie right of the view
    const std::int64_t col_first = std::max<std::int64_t>(0, clip.x1 - cell_x);
    const std::int64_t col_last = std::min<std::int64_t>(cell_w - 1, clip.x2 - cell_x);
    const std::uint8_t* glyph =
        font.glyphs + static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]) * cell_h;
    if (cell_w == 8 && col_first == 0 && col_last == 7) {
      // A whole cell: each glyph row is one masked 8-byte write instead of 8 bit tests.
      std::uint8_t* const cell = pixels + static_cast<std::size_t>(cell_x);
      for (std::int64_t r = row_first; r <= row_last; ++r) {
        const std::uint64_t mask = kRowMasks[glyph[r]];
        if (mask == 0) continue;
        std::uint8_t* const p = cell + static_cast<std::size_t>(origin.y + r) * width;
        std::uint64_t row;
        std::memcpy(&row, p, 8);
        row = (row & ~mask) | (ink8 & mask);
        std::memcpy(p, &row, 8);
      }
      continue;
    }
    for (std::int64_t r = row_first; r <= row_last; ++r) {
      const std::uint8_t bits = glyph[r];  // bit 0 is the leftmost pixel
      if (bits == 0) continue;
      for (std::int64_t k = col_first; k <= col_last; ++k) {
        if ((bits >> k) & 1) pixel_at(rt, cell_x + k, origin.y + r) = ink;
      }
    }
  }
  mark_rows_changed(rt, static_cast<std::int32_t>(origin.y + row_first),
                    static_cast<std::int32_t>(origin.y + row_last),
                    std::max<std::int64_t>(clip.x1, origin.x),
                    std::min(clip.x2, origin.x + cell_w * count - 1));
}

}  // namespace

void draw_text(double x, double y, const std::string& text, OptColour colour) {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { draw_text_held(rt, x, y, text, colour); });
}

}  // namespace fp
