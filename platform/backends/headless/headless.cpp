/*
 * Lets a caller drive the headless back-end through plain functions: queue mouse and key input,
 * move the virtual clock, present, and read back what was presented. Each function looks the
 * back-end up afresh through current(). When the runtime has another back-end or none, actions do
 * nothing and queries give 0, false or an empty picture.
 */
#include "platform/backends/headless/headless.h"

#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/headless/png_writer.h"
#include "platform/runtime.h"

namespace fp::headless {
namespace {

// dynamic_cast gives null both for a null pointer and for a back-end of another type, so callers
// test one result.
HeadlessBackend* current() {
  return dynamic_cast<HeadlessBackend*>(runtime().backend.get());
}

}  // namespace

void move_mouse(std::int32_t x, std::int32_t y, std::int32_t buttons) {
  if (HeadlessBackend* b = current()) b->queue_mouse(MouseState{x, y, 0, buttons, 0});
}

void mouse_away() {
  if (HeadlessBackend* b = current()) b->queue_mouse(kMouseAway);
}

void press_key(const KeyCode& key) {
  if (HeadlessBackend* b = current()) b->queue_key(key);
}

void press_close_button() {
  if (HeadlessBackend* b = current()) b->queue_key(KeyCode{kExtendedKey, kCloseButtonCode});
}

void advance_ms(std::int32_t ms) {
  if (HeadlessBackend* b = current()) b->advance(ms);
}

void present_now() {
  if (HeadlessBackend* b = current()) b->present_now();
}

double virtual_seconds() {
  HeadlessBackend* b = current();
  return b != nullptr ? b->now_seconds() : 0.0;
}

std::int64_t presentation_count() {
  HeadlessBackend* b = current();
  return b != nullptr ? b->presentation_count() : 0;
}

const std::vector<std::uint32_t>& presented() {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<std::uint32_t> kNothing;
  HeadlessBackend* b = current();
  return b != nullptr ? b->presented() : kNothing;
}

std::uint32_t presented_pixel(std::int32_t x, std::int32_t y) {
  HeadlessBackend* b = current();
  if (b == nullptr || x < 0 || y < 0 || x >= b->presented_width() || y >= b->presented_height()) {
    return 0;
  }
  // Rows lie one after another: at width 640, pixel (3, 2) is 2 * 640 + 3 = 1283.
  const auto index = static_cast<std::size_t>(y) * static_cast<std::size_t>(b->presented_width()) +
                     static_cast<std::size_t>(x);
  return b->presented()[index];
}

bool write_png(const std::string& path) {
  HeadlessBackend* b = current();
  if (b == nullptr) return false;
  return write_rgb_png(path, b->presented().data(), b->presented_width(), b->presented_height());
}

}  // namespace fp::headless
