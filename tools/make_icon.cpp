// Draws the desktop icon: a 48 x 48 RGBA PNG of the program's own look, a dialog frame in light
// grey with the red disc in its corner and the letters "Aa" from the VGA16 console font doubled,
// over black in a transparent margin; and the same picture as a scalable SVG, one square per
// pixel, for the icon theme's scalable size. A factor draws each pixel of the PNG as
// factor x factor (the web page's 192 x 192 icon).
//   make_icon <console font directory> <PNG file> [<SVG file>] [--factor 1-8]
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tools/output_file.h"
#include "tools/psf_font.h"

namespace {

constexpr int kSize = 48;
constexpr int kMargin = 2;  // transparent border around the black square

struct Colour {
  std::uint8_t r, g, b;
};
// The program's palette colours 0, 7, 12 and 15.
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kGrey{170, 170, 170};
constexpr Colour kLightRed{255, 85, 85};
constexpr Colour kWhite{255, 255, 255};

class Canvas {
 public:
  Canvas() : rgba_(kSize * kSize * 4, 0) {}
  void put(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    std::uint8_t* p = &rgba_[static_cast<std::size_t>((y * kSize + x) * 4)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
  }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  const std::uint8_t* at(int x, int y) const {
    return &rgba_[static_cast<std::size_t>((y * kSize + x) * 4)];
  }

 private:
  std::vector<std::uint8_t> rgba_;
};

// One glyph of the font, each pixel as a scale x scale block; most significant bit leftmost.
void draw_glyph(Canvas& canvas, const fp::PsfFont& font, char32_t c, int left, int top, int scale) {
  const auto rows = font.glyph_for(c);
  if (rows.empty()) return;
  for (int y = 0; y < font.height; ++y)
    for (int x = 0; x < font.width; ++x) {
      const std::uint8_t byte =
          rows[static_cast<std::size_t>(y) * font.bytes_per_row + static_cast<std::size_t>(x / 8)];
      if (((byte << (x % 8)) & 0x80) == 0) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          canvas.put(left + x * scale + dx, top + y * scale + dy, kWhite);
    }
}

// Each row's runs of one opaque colour as rectangles on a kSize x kSize grid; edges on whole
// units, so a renderer at 48 x 48 draws exactly the PNG's pixels.
std::string svg_of(const Canvas& canvas) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
      "viewBox=\"0 0 48 48\" shape-rendering=\"crispEdges\">\n";
  char rect[96];
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize;) {
      const std::uint8_t* p = canvas.at(x, y);
      int end = x + 1;
      while (end < kSize && std::equal(p, p + 4, canvas.at(end, y))) ++end;
      if (p[3] != 0) {
        std::snprintf(
            rect, sizeof rect,
            "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x, y,
            end - x, p[0], p[1], p[2]);
        svg += rect;
      }
      x = end;
    }
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  const char* png_path = argc >= 3 ? argv[2] : nullptr;
  const char* svg_path = nullptr;
  int factor = 1;
  bool usage_ok = png_path != nullptr;
  for (int i = 3; usage_ok && i < argc; ++i) {
    if (std::string(argv[i]) == "--factor" && i + 1 < argc) {
      factor = std::atoi(argv[++i]);
      usage_ok = factor >= 1 && factor <= 8;
    } else if (svg_path == nullptr) {
      svg_path = argv[i];
    } else {
      usage_ok = false;
    }
  }
  if (!usage_ok) {
    std::fprintf(stderr,
                 "usage: %s <console font directory> <PNG file> [<SVG file>] [--factor 1-8]\n",
                 argv[0]);
    return 2;
  }
  std::string error;
  const auto font = fp::read_psf_file(std::string(argv[1]) + "/FullGreek-VGA16.psf.gz", error);
  if (!font || font->width != 8 || font->height != 16) {
    std::fprintf(stderr, "make_icon: FullGreek-VGA16.psf.gz: %s\n",
                 font ? "not an 8 x 16 font" : error.c_str());
    return 1;
  }

  Canvas canvas;
  const int last = kSize - 1 - kMargin;
  for (int y = kMargin; y <= last; ++y)
    for (int x = kMargin; x <= last; ++x) canvas.put(x, y, kBlack);
  // The disc in the top right corner, partly under the frame, as in the dialog.
  const int cx = last - 6;
  const int cy = kMargin + 6;
  for (int y = cy - 6; y <= cy + 6; ++y)
    for (int x = cx - 6; x <= cx + 6; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 36) canvas.put(x, y, kLightRed);
  for (int i = kMargin; i <= last; ++i) {
    canvas.put(i, kMargin, kGrey);
    canvas.put(i, last, kGrey);
    canvas.put(kMargin, i, kGrey);
    canvas.put(last, i, kGrey);
  }
  // Two letters of 16 x 32 pixels, centred below the disc.
  draw_glyph(canvas, *font, U'A', 8, 13, 2);
  draw_glyph(canvas, *font, U'a', 24, 13, 2);

  const int side = kSize * factor;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side) * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 4; ++c)
        rgba[static_cast<std::size_t>((y * side + x) * 4 + c)] =
            canvas.rgba()[static_cast<std::size_t>(((y / factor) * kSize + x / factor) * 4 + c)];

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s\n", image.message);
    return 1;
  }
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s\n", image.message);
    return 1;
  }
  png.resize(size);
  if (!fp::write_output_file(png_path, png)) return 1;
  if (svg_path == nullptr) return 0;
  const std::string svg = svg_of(canvas);
  const auto svg_bytes = std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  return fp::write_output_file(svg_path, svg_bytes) ? 0 : 1;
}
