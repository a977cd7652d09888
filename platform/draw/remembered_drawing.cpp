#include "platform/draw/remembered_drawing.h"

#include <algorithm>

#include "platform/draw/clip_rect.h"
#include "platform/runtime.h"

namespace fp {

namespace {

// The area in screen pixels; empty for a size below 1.
ClipRect area_of(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return {x, y, std::int64_t{x} + w - 1, std::int64_t{y} + h - 1};
}

ClipRect area_of(const RememberedDrawing& d) {
  return {d.x1, d.y1, d.x2, d.y2};
}

bool same_area(const ClipRect& a, const ClipRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Without a view or a logical window, where a drawing lands does not depend on the runtime.
bool plain_state(const Runtime& rt) {
  return rt.screen_open && !rt.view.active && !rt.window.active;
}

DrawingState drawing_state(const Runtime& rt) {
  return {rt.current_font, rt.glyph_writes, rt.foreground, rt.background};
}

}  // namespace

void note_written(Runtime& rt, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  if (x1 > x2 || y1 > y2) return;
  DrawingUnderWay& way = rt.drawing_under_way;
  if (way.depth > 0) {
    if (!way.wrote) {
      way.wrote = true;
      way.x1 = x1;
      way.y1 = y1;
      way.x2 = x2;
      way.y2 = y2;
    } else {
      way.x1 = std::min(way.x1, x1);
      way.y1 = std::min(way.y1, y1);
      way.x2 = std::max(way.x2, x2);
      way.y2 = std::max(way.y2, y2);
    }
  }
  const ClipRect written{x1, y1, x2, y2};
  for (RememberedDrawing& d : rt.remembered) {
    if (d.held && !intersect(written, area_of(d)).empty()) d.held = false;
  }
}

void begin_drawing_to_remember() {
  Runtime& rt = runtime();
  const FrameLock lock(rt);
  DrawingUnderWay& way = rt.drawing_under_way;
  // A drawing begun inside another is watched as part of it: the box keeps growing.
  if (way.depth++ > 0) return;
  way.wrote = false;
  way.plain_state = plain_state(rt);
  way.state = drawing_state(rt);
}

void remember_drawing(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      std::int64_t key_value, std::string_view key_text) {
  Runtime& rt = runtime();
  const FrameLock lock(rt);
  DrawingUnderWay& way = rt.drawing_under_way;
  if (way.depth <= 0) return;  // no drawing was begun: nothing is known of what it wrote
  --way.depth;
  const ClipRect area = area_of(x, y, w, h);
  // Forgets what was remembered here before: it was just drawn over, or is no longer wanted.
  for (RememberedDrawing& d : rt.remembered) {
    if (d.held && same_area(area_of(d), area)) d.held = false;
  }
  const ClipRect box{way.x1, way.y1, way.x2, way.y2};
  const bool inside = !way.wrote || same_area(intersect(box, area), box);
  const DrawingState state = drawing_state(rt);
  const bool unchanged = way.plain_state && plain_state(rt) && way.state == state;
  if (!inside || !unchanged || area.empty()) return;
  auto slot = std::find_if(rt.remembered.begin(), rt.remembered.end(),
                           [](const RememberedDrawing& d) { return !d.held; });
  if (slot == rt.remembered.end()) {
    // All taken: the oldest taken slot in turn; what it held is drawn again next time.
    slot = rt.remembered.begin() + static_cast<std::ptrdiff_t>(rt.next_remembered);
    rt.next_remembered = (rt.next_remembered + 1) % rt.remembered.size();
  }
  slot->held = true;
  slot->x1 = area.x1;
  slot->y1 = area.y1;
  slot->x2 = area.x2;
  slot->y2 = area.y2;
  slot->key_value = key_value;
  slot->key_text.assign(key_text);
  slot->state = state;
}

bool still_shown(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                 std::int64_t key_value, std::string_view key_text) {
  Runtime& rt = runtime();
  const FrameLock lock(rt);
  if (!plain_state(rt)) return false;
  const ClipRect area = area_of(x, y, w, h);
  for (const RememberedDrawing& d : rt.remembered) {
    if (d.held && same_area(area_of(d), area)) {
      return d.key_value == key_value && d.key_text == key_text && d.state == drawing_state(rt);
    }
  }
  return false;
}

}  // namespace fp
