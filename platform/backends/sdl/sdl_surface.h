// Copying presented rows into an SDL surface of whatever format and pitch the window gave.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/presenter.h"

namespace fp {

// Copies the rows of each span from rgb (width x height XRGB8888, row after row) into the
// surface, converting to its pixel format; what lies outside the surface is left out. Fills
// rects with one rectangle per span that reaches the surface (clipped to it), ready for
// SDL_UpdateWindowSurfaceRects. false when the surface cannot take these pixels.
bool copy_rows_to_surface(SDL_Surface& surface, const std::uint32_t* rgb, std::int32_t width,
                          std::int32_t height, std::span<const RowSpan> spans,
                          std::vector<SDL_Rect>& rects);

// The surface's own rows when it is XRGB8888, needs no lock and holds width x height pixels;
// base nullptr otherwise. fresh is left false.
DirectRows surface_rows(SDL_Surface& surface, std::int32_t width, std::int32_t height);

// One rectangle of width columns per span, for rows written straight into the surface.
void span_rects(std::span<const RowSpan> spans, std::int32_t width, std::vector<SDL_Rect>& rects);

}  // namespace fp
