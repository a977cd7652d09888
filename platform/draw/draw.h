// Lines, boxes, text and circles on the screen, clipped to the view.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace fp {

enum class LineType : std::int32_t { line = 0, box = 1, filled_box = 2 };
inline constexpr std::uint16_t kSolid = 0xFFFF;

// With relative set, (x2, y2) is an offset from (x1, y1) in logical units. Box corners are
// ordered after mapping. The style mask applies to lines and outline edges (bit 15 first).
void draw_line(double x1, double y1, double x2, double y2, std::int32_t colour, LineType type,
               std::uint16_t style, bool relative);

// (x, y) is the top-left pixel of the first 8 x 16 cell; only set glyph bits are painted;
// every byte is a glyph; no colour: the foreground colour.
void draw_text(double x, double y, const std::string& text, OptColour colour);

// 2 pi as draw_circle compares it: the single-precision value with bit pattern 0x40C90FDC.
// The builtin: the browser build's standard library predates std::bit_cast.
inline constexpr float kFullCircle = __builtin_bit_cast(float, 0x40C90FDCu);

// Centre mapped like any point; under a logical window the radius is multiplied by the scale.
// start 0 with end kFullCircle draws the whole figure; other angles draw an arc (or a pie when
// filled), counter-clockwise from start to end, angle 0 pointing right.
void draw_circle(double x, double y, double radius, std::int32_t colour, double aspect, float start,
                 float end, bool filled);

}  // namespace fp
