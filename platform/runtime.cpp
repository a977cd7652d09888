#include "platform/runtime.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/draw/remembered_records.h"
#include "platform/input/input_recorder.h"
#include "platform/os/listing.h"

namespace fp {

namespace {

// The one runtime of the process; reset_runtime replaces it.
std::unique_ptr<Runtime>& runtime_slot() {
  static std::unique_ptr<Runtime> slot;
  return slot;
}

// The standard VGA default palette, every 6-bit component c widened to c * 255 / 63.
constexpr Palette kDefaultPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},
    {170, 0, 170},   {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},
    {85, 255, 85},   {85, 255, 255},  {255, 85, 85},   {255, 85, 255},  {255, 255, 85},
    {255, 255, 255}, {0, 0, 0},       {20, 20, 20},    {32, 32, 32},    {44, 44, 44},
    {56, 56, 56},    {68, 68, 68},    {80, 80, 80},    {97, 97, 97},    {113, 113, 113},
    {129, 129, 129}, {145, 145, 145}, {161, 161, 161}, {182, 182, 182}, {202, 202, 202},
    {226, 226, 226}, {255, 255, 255}, {0, 0, 255},     {64, 0, 255},    {125, 0, 255},
    {190, 0, 255},   {255, 0, 255},   {255, 0, 190},   {255, 0, 125},   {255, 0, 64},
    {255, 0, 0},     {255, 64, 0},    {255, 125, 0},   {255, 190, 0},   {255, 255, 0},
    {190, 255, 0},   {125, 255, 0},   {64, 255, 0},    {0, 255, 0},     {0, 255, 64},
    {0, 255, 125},   {0, 255, 190},   {0, 255, 255},   {0, 190, 255},   {0, 125, 255},
    {0, 64, 255},    {125, 125, 255}, {157, 125, 255}, {190, 125, 255}, {222, 125, 255},
    {255, 125, 255}, {255, 125, 222}, {255, 125, 190}, {255, 125, 157}, {255, 125, 125},
    {255, 157, 125}, {255, 190, 125}, {255, 222, 125}, {255, 255, 125}, {222, 255, 125},
    {190, 255, 125}, {157, 255, 125}, {125, 255, 125}, {125, 255, 157}, {125, 255, 190},
    {125, 255, 222}, {125, 255, 255}, {125, 222, 255}, {125, 190, 255}, {125, 157, 255},
    {182, 182, 255}, {198, 182, 255}, {218, 182, 255}, {234, 182, 255}, {255, 182, 255},
    {255, 182, 234}, {255, 182, 218}, {255, 182, 198}, {255, 182, 182}, {255, 198, 182},
    {255, 218, 182}, {255, 234, 182}, {255, 255, 182}, {234, 255, 182}, {218, 255, 182},
    {198, 255, 182}, {182, 255, 182}, {182, 255, 198}, {182, 255, 218}, {182, 255, 234},
    {182, 255, 255}, {182, 234, 255}, {182, 218, 255}, {182, 198, 255}, {0, 0, 113},
    {28, 0, 113},    {56, 0, 113},    {85, 0, 113},    {113, 0, 113},   {113, 0, 85},
    {113, 0, 56},    {113, 0, 28},    {113, 0, 0},     {113, 28, 0},    {113, 56, 0},
    {113, 85, 0},    {113, 113, 0},   {85, 113, 0},    {56, 113, 0},    {28, 113, 0},
    {0, 113, 0},     {0, 113, 28},    {0, 113, 56},    {0, 113, 85},    {0, 113, 113},
    {0, 85, 113},    {0, 56, 113},    {0, 28, 113},    {56, 56, 113},   {68, 56, 113},
    {85, 56, 113},   {97, 56, 113},   {113, 56, 113},  {113, 56, 97},   {113, 56, 85},
    {113, 56, 68},   {113, 56, 56},   {113, 68, 56},   {113, 85, 56},   {113, 97, 56},
    {113, 113, 56},  {97, 113, 56},   {85, 113, 56},   {68, 113, 56},   {56, 113, 56},
    {56, 113, 68},   {56, 113, 85},   {56, 113, 97},   {56, 113, 113},  {56, 97, 113},
    {56, 85, 113},   {56, 68, 113},   {80, 80, 113},   {89, 80, 113},   {97, 80, 113},
    {105, 80, 113},  {113, 80, 113},  {113, 80, 105},  {113, 80, 97},   {113, 80, 89},
    {113, 80, 80},   {113, 89, 80},   {113, 97, 80},   {113, 105, 80},  {113, 113, 80},
    {105, 113, 80},  {97, 113, 80},   {89, 113, 80},   {80, 113, 80},   {80, 113, 89},
    {80, 113, 97},   {80, 113, 105},  {80, 113, 113},  {80, 105, 113},  {80, 97, 113},
    {80, 89, 113},   {0, 0, 64},      {16, 0, 64},     {32, 0, 64},     {48, 0, 64},
    {64, 0, 64},     {64, 0, 48},     {64, 0, 32},     {64, 0, 16},     {64, 0, 0},
    {64, 16, 0},     {64, 32, 0},     {64, 48, 0},     {64, 64, 0},     {48, 64, 0},
    {32, 64, 0},     {16, 64, 0},     {0, 64, 0},      {0, 64, 16},     {0, 64, 32},
    {0, 64, 48},     {0, 64, 64},     {0, 48, 64},     {0, 32, 64},     {0, 16, 64},
    {32, 32, 64},    {40, 32, 64},    {48, 32, 64},    {56, 32, 64},    {64, 32, 64},
    {64, 32, 56},    {64, 32, 48},    {64, 32, 40},    {64, 32, 32},    {64, 40, 32},
    {64, 48, 32},    {64, 56, 32},    {64, 64, 32},    {56, 64, 32},    {48, 64, 32},
    {40, 64, 32},    {32, 64, 32},    {32, 64, 40},    {32, 64, 48},    {32, 64, 56},
    {32, 64, 64},    {32, 56, 64},    {32, 48, 64},    {32, 40, 64},    {44, 44, 64},
    {48, 44, 64},    {52, 44, 64},    {60, 44, 64},    {64, 44, 64},    {64, 44, 60},
    {64, 44, 52},    {64, 44, 48},    {64, 44, 44},    {64, 48, 44},    {64, 52, 44},
    {64, 60, 44},    {64, 64, 44},    {60, 64, 44},    {52, 64, 44},    {48, 64, 44},
    {44, 64, 44},    {44, 64, 48},    {44, 64, 52},    {44, 64, 60},    {44, 64, 64},
    {44, 60, 64},    {44, 52, 64},    {44, 48, 64},    {0, 0, 0},       {0, 0, 0},
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
    {0, 0, 0},
}};

}  // namespace

Runtime::Runtime() : remembered(std::make_unique<RememberedDrawings>()) {
  screen.palette = kDefaultPalette;
  const std::int32_t heights[] = {8, 14, 16};
  const std::size_t offsets[] = {0, kGlyphs8x8Size, kGlyphTableOffset};
  for (std::size_t i = 0; i < draw.text_fonts.size(); ++i) {
    draw.text_fonts[i].width = 8;
    draw.text_fonts[i].height = heights[i];
    draw.text_fonts[i].glyphs = draw.font_block.data() + offsets[i];
  }
}

Runtime::~Runtime() {
  // The presentation thread reads this object: it must be gone before the members are.
  if (backend) backend->stop();
}

Runtime& runtime() {
  auto& slot = runtime_slot();
  if (!slot) slot = std::make_unique<Runtime>();
  return *slot;
}

void reset_runtime(std::string_view backend_name) {
  auto& slot = runtime_slot();
  if (slot && slot->backend) {
    slot->backend->stop();
    slot->backend.reset();
  }
  slot.reset();
  slot = std::make_unique<Runtime>();
  slot->backend_name = backend_name;
}

void mark_rows_changed(Runtime& rt, std::int32_t first, std::int32_t last, std::int64_t x_first,
                       std::int64_t x_last, std::int16_t one_colour) {
  note_written(rt, x_first, first, x_last, last);
  const std::int64_t rows = static_cast<std::int64_t>(rt.screen.row_changed.size());
  const std::int64_t from = std::max<std::int64_t>(first, 0);
  const std::int64_t to = std::min<std::int64_t>(last, rows - 1);
  if (from > to) return;
  const auto count = static_cast<std::size_t>(to - from + 1);
  // One memset each: a store per byte reloaded the vector's pointer after every store.
  std::memset(rt.screen.row_changed.data() + from, kRowDrawn | kRowMarked, count);
  note_drawn(rt, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
  const std::size_t colours = rt.screen.row_one_colour.size();
  if (static_cast<std::size_t>(from) < colours) {
    const std::size_t known = std::min(count, colours - static_cast<std::size_t>(from));
    std::int16_t* const colour = rt.screen.row_one_colour.data() + from;
    if (one_colour == kNoOneColour) {
      static_assert(kNoOneColour == -1, "cleared by setting every byte");
      std::memset(colour, 0xFF, known * sizeof(std::int16_t));
    } else {
      std::fill_n(colour, known, one_colour);
    }
  }
}

const Palette& default_palette() {
  return kDefaultPalette;
}

}  // namespace fp
