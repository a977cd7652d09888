#include "platform/draw/remembered_drawing.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/clip_rect.h"
#include "platform/draw/drawing_parts.h"
#include "platform/draw/remembered_records.h"
#include "platform/screen.h"

namespace fp {

namespace {

// The area in screen pixels; empty for a size below 1.
ClipRect area_of(const DrawingArea& a) {
  return {a.x, a.y, std::int64_t{a.x} + a.w - 1, std::int64_t{a.y} + a.h - 1};
}

ClipRect area_of(const RememberedDrawing& d) {
  return {d.x1, d.y1, d.x2, d.y2};
}

bool same_area(const ClipRect& a, const ClipRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Without a view or a logical window, where a drawing lands does not depend on the runtime.
bool plain_state(const DrawingParts& rt) {
  return rt.screen.open && !rt.draw.view.active && !rt.draw.window.active;
}

DrawingState drawing_state(const DrawingParts& rt) {
  return {rt.draw.current_font, rt.draw.glyph_writes, rt.draw.foreground, rt.draw.background};
}

const TextFont& font_of(const DrawingParts& rt, const DrawingState& state) {
  return rt.draw.text_fonts[static_cast<std::size_t>(state.font)];
}

// Whether the glyphs the drawing used still hold the rows it drew. Asked for every button of
// every frame: the 16-row glyphs, the program's, are compared eight bytes at a time without a
// branch per glyph.
bool same_glyphs(const DrawingParts& rt, const RememberedDrawing& d) {
  const TextFont& font = font_of(rt, d.state);
  const auto height = static_cast<std::size_t>(font.height);
  const std::uint8_t* kept = d.glyph_rows.data();
  if (height == 16) {
    std::uint64_t differ = 0;
    for (const char c : d.glyph_chars) {
      const std::uint8_t* now = font.glyphs + static_cast<unsigned char>(c) * height;
      std::uint64_t a[2], b[2];
      std::memcpy(a, now, sizeof a);
      std::memcpy(b, kept, sizeof b);
      differ |= (a[0] ^ b[0]) | (a[1] ^ b[1]);
      kept += height;
    }
    return differ == 0;
  }
  for (const char c : d.glyph_chars) {
    if (std::memcmp(font.glyphs + static_cast<unsigned char>(c) * height, kept, height) != 0)
      return false;
    kept += height;
  }
  return true;
}

bool is_shown(const DrawingParts& rt, const RememberedDrawing& d, const DrawingKey& key,
              RememberedDraw draw) {
  return d.draw == draw && d.key_value == key.value && d.key_text == key.text &&
         d.state == drawing_state(rt) && same_glyphs(rt, d);
}

// Starts watching what is written; false when a drawing is under way already, which then
// takes in all this one writes.
bool begin_watch() {
  DrawingParts& rt = drawing_parts();
  return with_frame_lock(rt, [&] {
    DrawingUnderWay& way = rt.remembered->under_way;
    if (way.active) return false;
    way.active = true;
    way.wrote = false;
    way.plain_state = plain_state(rt);
    way.state = drawing_state(rt);
    way.glyphs.reset();
    return true;
  });
}

void end_watch(bool outermost) {
  if (outermost) drawing_parts().remembered->under_way.active = false;
}

// Remembers the drawing just drawn as covering area under the key, if all it wrote lies there
// and nothing it depends on changed while it was drawn.
void remember_held(DrawingParts& rt, const DrawingArea& drawn, const DrawingKey& key,
                   RememberedDraw draw) {
  const DrawingUnderWay& way = rt.remembered->under_way;
  if (!way.active) return;  // a fresh runtime: nothing is known of what was written
  const ClipRect area = area_of(drawn);
  // Forgets what was remembered here before: it was just drawn over.
  for (RememberedDrawing& d : rt.remembered->slots) {
    if (d.held && same_area(area_of(d), area)) d.held = false;
  }
  const ClipRect box{way.x1, way.y1, way.x2, way.y2};
  const bool inside = !way.wrote || same_area(intersect(box, area), box);
  const DrawingState state = drawing_state(rt);
  const bool unchanged = way.plain_state && plain_state(rt) && way.state == state;
  if (!inside || !unchanged || area.empty()) return;
  auto slot = std::find_if(rt.remembered->slots.begin(), rt.remembered->slots.end(),
                           [](const RememberedDrawing& d) { return !d.held; });
  if (slot == rt.remembered->slots.end()) {
    // All taken: the oldest taken slot in turn; what it held is drawn again next time.
    slot = rt.remembered->slots.begin() + static_cast<std::ptrdiff_t>(rt.remembered->next);
    rt.remembered->next = (rt.remembered->next + 1) % rt.remembered->slots.size();
  }
  slot->held = true;
  slot->x1 = area.x1;
  slot->y1 = area.y1;
  slot->x2 = area.x2;
  slot->y2 = area.y2;
  slot->draw = draw;
  slot->key_value = key.value;
  slot->key_text.assign(key.text);
  slot->state = state;
  const TextFont& font = font_of(rt, state);
  const auto height = static_cast<std::size_t>(font.height);
  slot->glyph_chars.clear();
  slot->glyph_rows.clear();
  for (std::size_t c = 0; c < way.glyphs.size(); ++c) {
    if (!way.glyphs.test(c)) continue;
    slot->glyph_chars.push_back(static_cast<char>(c));
    const std::uint8_t* rows = font.glyphs + c * height;
    slot->glyph_rows.insert(slot->glyph_rows.end(), rows, rows + height);
  }
}

void remember(const DrawingArea& drawn, const DrawingKey& key, RememberedDraw draw) {
  DrawingParts& rt = drawing_parts();
  with_frame_lock(rt, [&] { remember_held(rt, drawn, key, draw); });
}

// What draw_unless_shown began, ended even when the drawing throws: a watch left open would
// take every later drawing in as part of this one and remember none of them.
class Watch {
 public:
  Watch() : outermost_(begin_watch()) { lock_screen(); }
  ~Watch() {
    if (finished_) return;
    unlock_screen(-1, -1);
    end_watch(outermost_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  void finish(const DrawingArea& area, const DrawingKey& key, RememberedDraw draw) {
    finished_ = true;
    unlock_screen(-1, -1);
    remember(area, key, draw);
    end_watch(outermost_);
  }

 private:
  const bool outermost_;
  bool finished_ = false;
};

}  // namespace

void note_written(DrawingParts& rt, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                  std::int64_t y2) {
  if (x1 > x2 || y1 > y2) return;
  DrawingUnderWay& way = rt.remembered->under_way;
  if (way.active) {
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
  for (RememberedDrawing& d : rt.remembered->slots) {
    if (d.held && !intersect(written, area_of(d)).empty()) d.held = false;
  }
}

void note_glyphs_drawn(DrawingParts& rt, std::string_view text) {
  DrawingUnderWay& way = rt.remembered->under_way;
  if (!way.active) return;
  for (const char c : text) way.glyphs.set(static_cast<unsigned char>(c));
}

// Takes no frame lock: all it reads, the remembered drawings, the view, the window, the font,
// its glyphs and the colours, only the program's own thread writes (the presentation thread
// touches none of them), and it writes nothing.
bool still_shown(const DrawingArea& area, const DrawingKey& key, RememberedDraw draw) {
  const DrawingParts& rt = drawing_parts();
  if (!plain_state(rt)) return false;
  const ClipRect box = area_of(area);
  for (const RememberedDrawing& d : rt.remembered->slots) {
    if (d.held && same_area(area_of(d), box)) return is_shown(rt, d, key, draw);
  }
  return false;
}

bool draw_unless_shown(const DrawingArea& area, const DrawingKey& key, RememberedDraw draw) {
  if (still_shown(area, key, draw)) return false;
  // One bracket per drawing, so that it is never presented half drawn.
  Watch watch;
  draw(area, key);
  watch.finish(area, key, draw);
  return true;
}

}  // namespace fp
