/*
 * Checks how rows of a 5 x 4 frame reach an SDL surface, either copied with conversion by
 * copy_rows_to_surface or handed out in place as a pointer by surface_rows. test_frame gives each
 * pixel a colour computed from its place, and pixel_rgb reads it back through the surface's own
 * format, so a wrong row, column or channel order shows up as a wrong colour. The copy tests also
 * compare the reported rectangles with the rows that should change.
 */
#include "platform/backends/sdl/sdl_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace fp {
namespace {

// Reads one pixel of any packed format back as 8-bit R, G, B.
std::array<int, 3> pixel_rgb(SDL_Surface& s, int x, int y) {
  // The pitch counts bytes and can exceed the pixels: five 3-byte pixels take 15 bytes, which SDL
  // pads to 16.
  const auto* row = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch;
  const int bpp = s.format->BytesPerPixel;
  // Zeroed first because a 2- or 3-byte pixel fills just the low bytes, while SDL_GetRGB takes the
  // whole value.
  std::uint32_t value = 0;
  SDL_memcpy(&value, row + x * bpp, bpp);  // little-endian machine
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, s.format, &r, &g, &b);
  return {r, g, b};
}

// A 5 x 4 XRGB8888 frame whose pixel (x, y) has red 40 x, green 60 y, blue 255.
std::vector<std::uint32_t> test_frame() {
  std::vector<std::uint32_t> rgb(5 * 4);
  // The largest red, 160, and green, 180, fit in a byte, so no channel spills into the next. Pixel
  // (2, 1) is 0x503CFF.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) rgb[y * 5 + x] = (40u * x) << 16 | (60u * y) << 8 | 255u;
  return rgb;
}

TEST(CopyRowsToSurface, ConvertsEachFormatAndCopiesOnlyTheGivenRows) {
  const std::vector<std::uint32_t> rgb = test_frame();
  // XRGB8888 as on X11, a padded 3-byte format, a 16-bit one, and one with the channels swapped.
  for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB565,
                              SDL_PIXELFORMAT_ABGR8888}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 32, format);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    // Black marks an untouched pixel: every frame pixel has blue 255, so a copied one can't pass
    // for it.
    SDL_memset(s->pixels, 0, static_cast<std::size_t>(s->pitch) * s->h);
    std::vector<SDL_Rect> rects;
    // Both ends of a span count, so {1, 1} is row 1 alone.
    const RowSpan spans[] = {{1, 1}, {3, 3}};
    ASSERT_TRUE(copy_rows_to_surface(*s, rgb.data(), 5, 4, spans, rects));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].y, 3);
    EXPECT_EQ(rects[1].h, 1);
    EXPECT_EQ(rects[1].w, 5);
    const char* name = SDL_GetPixelFormatName(format);
    const bool exact = format != SDL_PIXELFORMAT_RGB565;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const auto [r, g, b] = pixel_rgb(*s, x, y);
        if (y == 0 || y == 2) {
          EXPECT_EQ(r + g + b, 0) << name << " row " << y << " was not to be touched";
        } else if (exact) {
          EXPECT_EQ(r, 40 * x) << name;
          EXPECT_EQ(g, 60 * y) << name;
          EXPECT_EQ(b, 255) << name;
        } else {
          // RGB565 keeps 5 bits of red and 6 of green, hence steps of about 8 and 4. Red 40 is
          // stored as 5 and reads back as 41, while blue 255 is full scale and stays exact.
          EXPECT_NEAR(r, 40 * x, 8) << name;
          EXPECT_NEAR(g, 60 * y, 4) << name;
          EXPECT_EQ(b, 255) << name;
        }
      }
    }
    SDL_FreeSurface(s);
  }
}

TEST(CopyRowsToSurface, StaysInsideASmallerSurface) {
  const std::vector<std::uint32_t> rgb = test_frame();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(s, nullptr);
  std::vector<SDL_Rect> rects;
  const RowSpan spans[] = {{0, 3}};
  ASSERT_TRUE(copy_rows_to_surface(*s, rgb.data(), 5, 4, spans, rects));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w, 3);
  EXPECT_EQ(rects[0].h, 2);
  // The last pixel that fits. Its colour shows that source rows still step by the frame's width of
  // 5, not by the surface's 3.
  EXPECT_EQ(pixel_rgb(*s, 2, 1), (std::array<int, 3>{80, 60, 255}));
  SDL_FreeSurface(s);
}

TEST(CopyRowsToSurface, ScaledPictureAsBlocksAtItsPlaceAndClippedToTheSurface) {
  const std::vector<std::uint32_t> rgb = test_frame();
  struct Case {
    Uint32 format;
    int w, h;  // the surface
    PictureLayout layout;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_BGR24, 14, 11, {2, 2, 1, 1}},   // borders all round
      {SDL_PIXELFORMAT_RGB888, 15, 12, {3, 0, 0, 1}},  // exactly the picture
      {SDL_PIXELFORMAT_ABGR8888, 9, 7, {3, 1, 2, 1}},  // too small: clipped on two sides
  };
  for (const Case& c : cases) {
    const char* name = SDL_GetPixelFormatName(c.format);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, c.format);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    SDL_memset(s->pixels, 0, static_cast<std::size_t>(s->pitch) * s->h);
    std::vector<SDL_Rect> rects;
    const RowSpan spans[] = {{1, 1}, {3, 3}};
    ASSERT_TRUE(copy_rows_to_surface(*s, rgb.data(), 5, 4, spans, rects, c.layout));
    const int n = c.layout.scale;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const int px = (x - c.layout.x), py = (y - c.layout.y);
        // The sign tests matter because integer division rounds toward zero: with n = 2, px = -1
        // would otherwise count as source column 0.
        const bool copied =
            px >= 0 && py >= 0 && px < 5 * n && py < 4 * n && (py / n == 1 || py / n == 3);
        const std::array<int, 3> want =
            copied ? std::array<int, 3>{40 * (px / n), 60 * (py / n), 255} : std::array<int, 3>{};
        ASSERT_EQ(pixel_rgb(*s, x, y), want) << name << " at " << x << "," << y;
      }
    }
    // The rectangles cover exactly the written window rows, inside the surface.
    for (const SDL_Rect& r : rects) {
      EXPECT_EQ(r.x, c.layout.x) << name;
      EXPECT_LE(r.x + r.w, c.w) << name;
      EXPECT_LE(r.y + r.h, c.h) << name;
      EXPECT_EQ((r.y - c.layout.y) % n, 0) << name;
    }
    ASSERT_FALSE(rects.empty());
    // The first rectangle belongs to source row 1, one block below the picture's top. In the third
    // case it starts at 2 + 3 = 5 and keeps min(3, 7 - 5) = 2 rows; source row 3 would start at
    // 11, below the surface.
    EXPECT_EQ(rects[0].y, c.layout.y + n);
    EXPECT_EQ(rects[0].h, std::min(n, c.h - rects[0].y));
    SDL_FreeSurface(s);
  }
}

TEST(SurfaceRows, ScaledRowsStartAtThePictureAndNeedRoomForAllOfIt) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 12, 32, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_NE(s, nullptr) << SDL_GetError();
  const DirectRows rows = surface_rows(*s, 5, 4, {2, 3, 2, 1});
  ASSERT_NE(rows.base, nullptr);
  EXPECT_EQ(rows.scale, 2);
  const auto* pixels = static_cast<std::uint32_t*>(s->pixels);
  // The surface's pitch is in bytes but the pointer steps by 4-byte pixels, hence the division.
  EXPECT_EQ(rows.base, pixels + 2 * (s->pitch / 4) + 3);
  // One column or one row short of the picture at that place: no rows.
  EXPECT_EQ(surface_rows(*s, 5, 4, {2, 7, 0, 1}).base, nullptr);
  EXPECT_EQ(surface_rows(*s, 5, 4, {3, 0, 1, 1}).base, nullptr);
  // Touching the edges still counts as room: 6 + 5 * 2 = 16 columns and 4 + 4 * 2 = 12 rows. The
  // refused places need 17 columns and 13 rows.
  EXPECT_NE(surface_rows(*s, 5, 4, {2, 6, 4, 1}).base, nullptr);

  std::vector<SDL_Rect> rects;
  const RowSpan spans[] = {{0, 0}, {2, 3}};
  // Rows 2 to 3 at scale 2 start at 4 + 2 * 2 = 8 and are 4 high; the 5 columns become 10.
  span_rects(spans, 5, rects, {2, 6, 4, 1});
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ((std::array{rects[1].x, rects[1].y, rects[1].w, rects[1].h}),
            (std::array{6, 8, 10, 4}));
  SDL_FreeSurface(s);
}

TEST(SurfaceRows, OnlyAnXrgbSurfaceThatHoldsTheFrameHandsOutItsRows) {
  struct Case {
    Uint32 format;
    int w, h;
    bool direct;
  };
  // A larger surface is accepted, but ARGB8888 is refused although its colour bits sit in the same
  // places.
  const Case cases[] = {
      {SDL_PIXELFORMAT_XRGB8888, 5, 4, true},  {SDL_PIXELFORMAT_XRGB8888, 7, 6, true},
      {SDL_PIXELFORMAT_XRGB8888, 4, 4, false}, {SDL_PIXELFORMAT_XRGB8888, 5, 3, false},
      {SDL_PIXELFORMAT_ARGB8888, 5, 4, false}, {SDL_PIXELFORMAT_ABGR8888, 5, 4, false},
      {SDL_PIXELFORMAT_BGR24, 5, 4, false},
  };
  for (const Case& c : cases) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, c.format);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    const DirectRows rows = surface_rows(*s, 5, 4);
    EXPECT_EQ(rows.base != nullptr, c.direct) << SDL_GetPixelFormatName(c.format) << " " << c.w;
    if (rows.base != nullptr) {
      EXPECT_EQ(rows.base, s->pixels);
      EXPECT_EQ(rows.pitch * 4, static_cast<std::size_t>(s->pitch));
    }
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace fp
