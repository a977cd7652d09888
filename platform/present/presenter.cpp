#include "platform/present/presenter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/input/input_recorder.h"
#include "platform/runtime.h"
#include "platform/present/same_bytes.h"
#include "platform/present/scaled_rows.h"

namespace fp {

Presenter::OutRows Presenter::out_rows(const DirectRows& direct) {
  if (direct.base != nullptr)
    return {direct.base, direct.pitch, direct.scale, direct.rgba ? &lut_rgba_ : &lut_};
  return {rgb_.data(), static_cast<std::size_t>(width_), 1, &lut_};
}

void Presenter::convert_shown_row(const OutRows& out, std::size_t row) {
  const auto w = static_cast<std::size_t>(width_);
  convert_scaled_row(shown_.data() + row * w,
                     out.base + row * out.pitch * static_cast<std::size_t>(out.scale), w, *out.lut,
                     out.scale, out.pitch);
}

bool Presenter::step(Runtime& rt, PresentTarget& target) {
  std::lock_guard lock(rt.lock.frame_mutex);
  // Rows the screen really holds, whatever its fields claim.
  const std::int32_t width = std::max(rt.screen.width, 0);
  std::int32_t height = std::max(rt.screen.height, 0);
  if (width == 0) {
    height = 0;
  } else {
    const auto rows_held = static_cast<std::int64_t>(rt.screen.pixels.size()) / width;
    height = static_cast<std::int32_t>(std::min<std::int64_t>(height, rows_held));
  }

  bool all_rows = false;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    shown_.assign(size, 0);
    rgb_.assign(size, 0);
    all_rows = true;
  }
  // A new size (the first step included) also rebuilds the table: the palette flag may have
  // been taken by an earlier presenter.
  if (rt.screen.palette_changed || all_rows) {
    std::array<std::uint32_t, 256> lut;
    for (std::size_t i = 0; i < lut.size(); ++i) {
      const Rgb& c = rt.screen.palette[i];
      lut[i] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
    }
    rt.screen.palette_changed = false;
    // A previewed BMP writes the same colours every frame: only a real change recolours
    // every row.
    palette_ = rt.screen.palette;
    if (lut != lut_) {
      lut_ = lut;
      for (std::size_t i = 0; i < lut.size(); ++i) {
        const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(lut[i] >> 16),
                                      static_cast<std::uint8_t>(lut[i] >> 8),
                                      static_cast<std::uint8_t>(lut[i]), 0xFF};
        std::memcpy(&lut_rgba_[i], rgba, sizeof rgba);
      }
      all_rows = true;
    }
  }

  // Converting straight into the target's rows saves a copy of every changed row; the own
  // frame then misses those rows until it is rewritten whole.
  const DirectRows direct = target.direct_rows(width, height);
  if (direct.base != nullptr ? direct.fresh : !rgb_current_) all_rows = true;
  rgb_current_ = direct.base == nullptr;
  const OutRows out = out_rows(direct);
  const auto w = static_cast<std::size_t>(width);

  spans_.clear();
  for (std::int32_t y = 0; y < height; ++y) {
    const auto row = static_cast<std::size_t>(y);
    // Only a row drawn on can differ from what was shown: a row that unlock_screen merely
    // marked is left alone.
    const bool flagged =
        row < rt.screen.row_changed.size() && (rt.screen.row_changed[row] & kRowDrawn) != 0;
    if (!all_rows && !flagged) continue;
    const std::uint8_t* src = rt.screen.pixels.data() + row * w;
    std::uint8_t* shown = shown_.data() + row * w;
    // A drawn row often ends up as it was (a widget redrawn the same): send only real changes.
    if (!all_rows && same_bytes(src, shown, w)) continue;
    std::memcpy(shown, src, w);
    convert_shown_row(out, row);
    if (!spans_.empty() && spans_.back().last == y - 1) {
      spans_.back().last = y;
    } else {
      spans_.push_back({y, y});
    }
  }
  std::fill(rt.screen.row_changed.begin(), rt.screen.row_changed.end(), std::uint8_t{0});
  rt.screen.drawn_first = 0;
  rt.screen.drawn_last = -1;

  const bool shown = !spans_.empty();
  if (shown) target.show_rows(direct.base != nullptr ? nullptr : rgb_.data(), spans_);
  deliver_recorded_input(rt, target);
  return shown;
}

bool Presenter::start_rest(Runtime& rt, std::function<void()> wake,
                           std::chrono::steady_clock::duration period) {
  std::lock_guard lock(rt.lock.frame_mutex);
  // What the program drew since the step is compared now: it may already be a change.
  if (rt.input.state.waiting() > 0 ||
      !screen_as_shown(rt, shown_.data(), width_, height_, palette_))
    return false;
  rt.lock.rest = RestWatch{true,
                           shown_.data(),
                           width_,
                           height_,
                           &palette_,
                           std::move(wake),
                           std::chrono::steady_clock::now() + period,
                           period};
  return true;
}

bool Presenter::keep_resting(Runtime& rt) {
  std::lock_guard lock(rt.lock.frame_mutex);
  if (!rt.lock.rest.resting) return false;
  if (rt.input.state.waiting() == 0 &&
      screen_as_shown(rt, shown_.data(), width_, height_, palette_))
    return true;
  rt.lock.rest = RestWatch{};
  return false;
}

void Presenter::end_rest(Runtime& rt) {
  std::lock_guard lock(rt.lock.frame_mutex);
  rt.lock.rest = RestWatch{};
}

void deliver_recorded_input(Runtime& rt, PresentTarget& target) {
  const std::uint64_t pushed_before = rt.input.keys.pushed();
  target.deliver_input(rt);
  const double now = rt.backend ? rt.backend->now_seconds() : -1;
  rt.input.state.deliver(rt.input.keys, now);
  input_delivered(rt);
  if (rt.input.recorder && rt.backend) {
    // Keys pushed out of a full queue never reach the program: only those still waiting count.
    const std::vector<KeyCode> keys = rt.input.keys.newest(rt.input.keys.pushed() - pushed_before);
    rt.input.recorder->observe(now, rt.input.state.real_reading(), rt.input.state.tapped(), keys);
  }
}

void Presenter::show_again(PresentTarget& target) {
  if (width_ == 0 || height_ == 0) return;
  const RowSpan all{0, height_ - 1};
  const DirectRows direct = target.direct_rows(width_, height_);
  if (direct.base != nullptr || !rgb_current_) {
    const OutRows out = out_rows(direct);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height_); ++y) convert_shown_row(out, y);
    rgb_current_ = direct.base == nullptr;
  }
  target.show_rows(direct.base != nullptr ? nullptr : rgb_.data(), std::span(&all, 1));
}

}  // namespace fp
