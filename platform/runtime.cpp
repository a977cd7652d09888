/*
 * Owns the process's single Runtime and hands out references to it or to its parts. The accessors
 * go through the_runtime, which builds the object on first use and afterwards only tests the slot.
 * reset_runtime takes the old object down, its backend first, and puts a fresh one in place, so
 * references obtained earlier end there. The slot is tested and filled without a lock: first use
 * and a reset need a moment when no other thread is calling an accessor.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/input/input_recorder.h"
#include "platform/os/listing.h"

namespace fp {

namespace {

// The one runtime of the process; reset_runtime replaces it.
std::unique_ptr<Runtime>& runtime_slot() {
  // A function-local static is made at the first call, so an accessor also works from another
  // file's static initialisation. At process exit its destruction runs ~Runtime if a runtime is
  // still held.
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

Runtime::Runtime() {
  // A copy, so that later palette writes change this runtime's colours alone and default_palette
  // keeps returning the original ones.
  screen.palette = kDefaultPalette;
  const std::int32_t heights[] = {8, 14, 16};
  const std::size_t offsets[] = {0, kGlyphs8x8Size, kGlyphTableOffset};
  // Each font is a view into this object's own font_block, not a copy: entry 1, for instance, is 8
  // x 14 with its glyphs starting kGlyphs8x8Size into the block. The block must therefore stay in
  // place while the fonts are used. The loop runs to the size of text_fonts, so a further font
  // there needs a further entry in both local arrays.
  for (std::size_t i = 0; i < draw.text_fonts.size(); ++i) {
    draw.text_fonts[i].width = 8;
    draw.text_fonts[i].height = heights[i];
    draw.text_fonts[i].glyphs = draw.font_block.data() + offsets[i];
  }
}

// After reset_runtime has taken the backend away the pointer is null here, and there is no second
// stop.
Runtime::~Runtime() {
  // The presentation thread reads this object: it must be gone before the members are.
  if (backend) backend->stop();
}

namespace {

// Makes the one runtime, on first use; apart, so that each accessor keeps only the test.
[[gnu::noinline]] Runtime& first_runtime() {
  // The slot stays empty until make_unique has returned. Code run by the constructor must not call
  // an accessor, which would find the slot empty and start building another runtime, and so on
  // without end.
  std::unique_ptr<Runtime>& slot = runtime_slot();
  slot = std::make_unique<Runtime>();
  return *slot;
}

// The one runtime; inside each accessor below, so that reaching a part is one call, as
// reaching the whole runtime is (a drawing operation makes it every time).
inline Runtime& the_runtime() {
  std::unique_ptr<Runtime>& slot = runtime_slot();
  if (slot) [[likely]]
    return *slot;
  return first_runtime();
}

}  // namespace

Runtime& runtime() {
  return the_runtime();
}

// The same object as runtime(), seen as its DrawingParts, so drawing code can work on it without
// the rest of Runtime.
DrawingParts& drawing_parts() {
  return the_runtime();
}

ScreenPixels& screen_pixels() {
  return the_runtime().screen;
}

InputParts& input_parts() {
  return the_runtime().input;
}

FrameRest& frame_rest() {
  return the_runtime().frame_rest;
}

// Starts no backend itself; it leaves a new runtime that carries the requested name.
void reset_runtime(std::string_view backend_name) {
  auto& slot = runtime_slot();
  if (slot && slot->backend) {
    // Stopped and destroyed while the slot still holds the old runtime. unique_ptr's reset empties
    // the slot before it deletes the object, so backend code calling runtime() during that
    // deletion would find nothing there and build another one.
    slot->backend->stop();
    slot->backend.reset();
  }
  // Emptied in a step of its own: assigning the new object directly would construct it before the
  // old one was destroyed, and two runtimes would exist for a while.
  slot.reset();
  slot = std::make_unique<Runtime>();
  slot->backend_name = backend_name;
}

// The reference stays valid across reset_runtime, since the table is a constant outside the
// runtime. Its components are cut off, not rounded: a 6-bit 16 gives 4080 / 63 = 64.76 and is
// stored as 64.
const Palette& default_palette() {
  return kDefaultPalette;
}

}  // namespace fp
