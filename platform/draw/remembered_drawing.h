// Drawings the program repeats unchanged frame after frame (a toolbar button under a resting
// pointer). Once drawn, such a drawing is remembered; while no operation writes into its area
// and nothing it was drawn with changes, drawing it again would only write the pixels that are
// already there, and it is left out.
//
// A drawing is a plain function of its area and its key: it can take nothing else from the
// caller, so the key stands for every argument by construction. What it leaves in its area must
// not depend on what was there before (it fills the area first). The runtime adds the rest: the
// text font and the glyphs the drawing used, the foreground and background colours. A drawing
// is remembered only when everything it wrote lay inside its area, and none while a view or a
// logical window is set.
#pragma once

#include <cstdint>
#include <string_view>

namespace fp {

// The w x h pixels at (x, y) on the screen that a remembered drawing covers.
struct DrawingArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// What the drawing shows besides its area: a number and a text (a fill colour and a caption).
struct DrawingKey {
  std::int64_t value = 0;
  std::string_view text;
};

using RememberedDraw = void (*)(const DrawingArea& area, const DrawingKey& key);

// Draws draw(area, key) in its own lock bracket and remembers it, unless the screen still shows
// it from the last time; true when it was drawn. A drawing remembered before with the same area
// is replaced. Drawn from inside another one, it is watched as part of that one.
bool draw_unless_shown(const DrawingArea& area, const DrawingKey& key, RememberedDraw draw);

// Whether the screen still shows draw(area, key) as remembered: nothing has been written into
// the area since, and the font, the glyphs it used and the colours are as then.
bool still_shown(const DrawingArea& area, const DrawingKey& key, RememberedDraw draw);

}  // namespace fp
