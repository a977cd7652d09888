#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>

#include "platform/backend.h"
#include "platform/draw/or_bytes.h"
#include "platform/draw/view.h"
#include "platform/input/input_recorder.h"
#include "platform/runtime.h"

namespace fp {

namespace {

constexpr std::int32_t kScreenBits = 8;  // the one depth this runtime draws in
// Far beyond any window; keeps width * height and every coordinate sum well inside 32 bits.
constexpr std::int32_t kMaxScreenSide = 16384;

// The font whose glyphs fit 25 text rows best, as after a mode change: 8 x 16 from 400 lines
// up, 8 x 14 from 350, 8 x 8 below.
std::int32_t default_font_for(std::int32_t height) {
  if (height >= 400) return 2;
  if (height >= 350) return 1;
  return 0;
}

}  // namespace

std::int32_t open_screen(std::int32_t width, std::int32_t height, std::int32_t bits_per_pixel,
                         std::int32_t /*pages*/, bool /*windowed*/, std::int32_t /*refresh_rate*/) {
  if (bits_per_pixel != kScreenBits) return kResultCannot;
  if (width <= 0 || height <= 0 || width > kMaxScreenSide || height > kMaxScreenSide) {
    return kResultCannot;
  }
  Runtime& rt = runtime();
  // The old presentation thread takes the frame lock: stop it before holding the lock.
  if (rt.backend) {
    rt.backend->stop();
    rt.backend.reset();
  }
  with_frame_lock(rt, [&] {
    rt.screen.width = width;
    rt.screen.height = height;
    rt.screen.bits_per_pixel = bits_per_pixel;
    rt.screen.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // A new screen: no remembered drawing is on it.
    constexpr auto kAll = std::numeric_limits<std::int64_t>::max();
    note_written(rt, -kAll, -kAll, kAll, kAll);
    rt.screen.row_changed.assign(static_cast<std::size_t>(height), kRowDrawn | kRowMarked);
    rt.screen.drawn_first = 0;
    rt.screen.drawn_last = height - 1;
    rt.screen.row_one_colour.assign(static_cast<std::size_t>(height), kNoOneColour);
    rt.screen.palette = default_palette();
    rt.screen.palette_changed = true;
    rt.draw.foreground = 15;
    rt.draw.background = 0;
    rt.screen.open = true;
    rt.input.state.set_screen(width, height);
    // The literal loop, every frame run, for comparisons.
    const char* literal = std::getenv("FONTPICK_LITERAL_SLEEP");
    rt.frame_rest.allowed = literal == nullptr || std::string_view(literal) != "1";
    rt.frame_rest.have_screen = false;
    reset_view();
    reset_window();
    if (!rt.draw.fonts_filled) {
      std::memcpy(rt.draw.font_block.data(), kBuiltinGlyphs, kFontBlockSize);
      rt.draw.fonts_filled = true;
    }
    rt.draw.current_font = default_font_for(height);
  });
  rt.backend = make_backend(rt.backend_name);
  rt.no_window_reason.clear();
  // Before start: the window's thread may present its first step before start returns.
  if (rt.backend && rt.input.recorder) rt.input.recorder->begin(rt.backend->now_seconds());
  if (!rt.backend || !rt.backend->start(rt)) {
    // No window: the screen stays in memory and drawing goes on working.
    rt.no_window_reason =
        rt.backend ? rt.backend->failure() : "no back-end named " + rt.backend_name;
    if (rt.no_window_reason.empty()) rt.no_window_reason = "no window could be opened";
    rt.backend.reset();
    return kResultCannot;
  }
  // Only with the display up: a run that opens none leaves an earlier recording as it was.
  if (rt.input.recorder) rt.input.recorder->opened();
  return kResultOk;
}

std::string why_no_window() {
  return runtime().no_window_reason;
}

void describe_screen(std::string_view text) {
  Runtime& rt = runtime();
  with_frame_lock(rt, [&] {
    if (text == rt.screen_description) return;
    rt.screen_description.assign(text);
    if (rt.backend != nullptr) rt.backend->describe(rt.screen_description);
  });
}

void set_display_options(const DisplayOptions& options) {
  runtime().display = options;
}

namespace {

// set_text_rows with the frame lock held.
std::int32_t set_text_rows_held(Runtime& rt, std::int32_t rows) {
  if (!rt.screen.open || rows <= 0) return kResultCannot;
  const std::int32_t glyph_height = rt.screen.height / rows;
  const auto font = std::find_if(rt.draw.text_fonts.begin(), rt.draw.text_fonts.end(),
                                 [&](const TextFont& f) { return f.height == glyph_height; });
  if (font == rt.draw.text_fonts.end()) return kResultCannot;
  rt.draw.current_font = static_cast<std::int32_t>(font - rt.draw.text_fonts.begin());
  reset_view();
  std::fill(rt.screen.pixels.begin(), rt.screen.pixels.end(), 0);
  mark_rows_changed(rt, 0, rt.screen.height - 1);
  return kResultOk;
}

}  // namespace

std::int32_t set_text_rows(std::optional<std::int32_t> /*columns*/, std::int32_t rows) {
  Runtime& rt = runtime();
  return with_frame_lock(rt, [&] { return set_text_rows_held(rt, rows); });
}

void lock_screen() {
  Runtime& rt = runtime();
  rt.lock.frame_mutex.lock();
  if (++rt.lock.depth == 1)
    rt.lock.bracket_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

namespace {

// unlock_screen with the frame lock held.
void unlock_screen_held(Runtime& rt, std::int32_t first_row, std::int32_t last_row) {
  // An unlock without a matching lock would release a mutex this thread does not hold.
  if (rt.lock.depth <= 0) return;
  // Only the mark: rows no operation wrote still hold what was last presented, so the
  // presentation step compares just the rows drawn on (a bracket marks the whole screen).
  std::int64_t first = std::min(first_row, last_row);
  std::int64_t last = std::max(first_row, last_row);
  if (first_row == -1 && last_row == -1) {
    first = 0;
    last = std::int64_t{rt.screen.height} - 1;
  }
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(rt.screen.row_changed.size()) - 1);
  if (first <= last) {
    or_bytes(rt.screen.row_changed.data() + first, static_cast<std::size_t>(last - first + 1),
             kRowMarked);
  }
  if (--rt.lock.depth == 0) {
    rt.lock.bracket_owner.store(std::thread::id{}, std::memory_order_relaxed);
    if (rt.lock.rest.resting) look_for_changes(rt);  // what the bracket drew may now be presented
  }
  rt.lock.frame_mutex.unlock();
}

}  // namespace

void unlock_screen(std::int32_t first_row, std::int32_t last_row) {
  Runtime& rt = runtime();
  with_frame_lock(rt, [&] { unlock_screen_held(rt, first_row, last_row); });
}

namespace {

// set_palette_entries with the frame lock held.
void set_palette_entries_held(Runtime& rt, std::int32_t first, std::span<const Rgb> colours) {
  // The entries of colours that land inside 0..255, copied in one go.
  const auto size = static_cast<std::int64_t>(rt.screen.palette.size());
  const std::int64_t skip = std::max<std::int64_t>(0, -std::int64_t{first});
  const std::int64_t from = std::int64_t{first} + skip;
  const std::int64_t count =
      std::min<std::int64_t>(static_cast<std::int64_t>(colours.size()) - skip, size - from);
  if (count > 0) {
    std::copy_n(colours.begin() + skip, count, rt.screen.palette.begin() + from);
  }
  rt.screen.palette_changed = true;
}

}  // namespace

void set_palette_entries(std::int32_t first, std::span<const Rgb> colours) {
  Runtime& rt = runtime();
  with_frame_lock(rt, [&] { set_palette_entries_held(rt, first, colours); });
}

std::span<std::uint8_t, 4096> glyph_table() {
  Runtime& rt = runtime();
  ++rt.draw.glyph_writes;  // the caller may now change glyphs that remembered drawings show
  return std::span<std::uint8_t, 4096>(rt.draw.font_block.data() + kGlyphTableOffset,
                                       kGlyphTableSize);
}

}  // namespace fp
