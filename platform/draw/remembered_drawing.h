// Drawings the program repeats unchanged frame after frame (a toolbar button under a resting
// pointer). Once drawn, such a drawing may be remembered; while no operation writes into its
// area and nothing it was drawn with changes, drawing it again would only write the pixels
// that are already there, and the caller may leave it out.
//
// The caller names a drawing by its area and a key: key_value and key_text must stand for
// every argument its operations take (colours, captions, positions inside the area), and what
// it leaves in its area must not depend on what was there before (it fills the area first).
// The runtime adds the rest: the text font and its glyphs, the foreground and background
// colours. A drawing is remembered only when everything it wrote lay inside its area, and none
// while a view or a logical window is set.
#pragma once

#include <cstdint>
#include <string_view>

namespace fp {

// Starts watching what is written, for the remember_drawing that ends the drawing.
void begin_drawing_to_remember();

// Ends the drawing begun last: remembers it as covering the w x h pixels at (x, y) on the
// screen, under the given key, if all it wrote lies there and nothing it depends on changed
// while it was drawn. A drawing remembered before with the same area is replaced.
void remember_drawing(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      std::int64_t key_value, std::string_view key_text);

// Whether the screen still shows the drawing remembered with this area and key: nothing has
// been written into the area since, and the font, its glyphs and the colours are as then.
bool still_shown(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                 std::int64_t key_value, std::string_view key_text);

}  // namespace fp
