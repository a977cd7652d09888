// The toolbar along the top edge: text buttons numbered from 1, left to right without gaps.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/draw/remembered_drawing.h"

namespace fp {

struct Button {
  std::string caption;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// Fills button i (1-based) of toolbar, right of button i - 1.
void add_button(std::span<Button> toolbar, std::int32_t i, const std::string& caption,
                std::int32_t text_height);
// A button's face: the fill key.value over the area and the caption key.text 8 pixels in. A
// plain function of its area and key, so that the screen may still show it from the last frame.
void draw_button_face(const DrawingArea& area, const DrawingKey& key);
// Draws the button in its own lock bracket, unless the screen still shows it; 1 when clicked in
// this frame.
std::int32_t draw_button(const Button& button, std::int32_t mx, std::int32_t my, std::int32_t mb);
// Draws buttons 1..count; the highest-numbered clicked button, or -1.
std::int32_t poll_buttons(std::span<const Button> toolbar, std::int32_t count, std::int32_t mx,
                          std::int32_t my, std::int32_t mb);

}  // namespace fp
