// Copying presented rows into an SDL surface of whatever format and pitch the window gave.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/present/picture_layout.h"
#include "platform/present/presenter.h"

namespace fp {

// Copies the rows of each span from rgb (width x height XRGB8888, row after row) into the
// surface at the layout's place and factor, converting to its pixel format; what lies outside
// the surface is left out. Fills rects with one rectangle per span that reaches the surface
// (clipped to it), ready for SDL_UpdateWindowSurfaceRects. false when the surface cannot take
// these pixels.
bool copy_rows_to_surface(SDL_Surface& surface, const std::uint32_t* rgb, std::int32_t width,
                          std::int32_t height, std::span<const RowSpan> spans,
                          std::vector<SDL_Rect>& rects, const PictureLayout& layout = {});

// The surface's own rows at the layout's place and factor when it is XRGB8888, needs no lock
// and holds the whole width x height picture; base nullptr otherwise. fresh is left false.
DirectRows surface_rows(SDL_Surface& surface, std::int32_t width, std::int32_t height,
                        const PictureLayout& layout = {});

// One rectangle of the picture's width per span, for rows written straight into the surface.
void span_rects(std::span<const RowSpan> spans, std::int32_t width, std::vector<SDL_Rect>& rects,
                const PictureLayout& layout = {});

// Paints the whole surface black: the borders around a picture smaller than the window.
bool clear_surface(SDL_Surface& surface);

}  // namespace fp
