// raster.h -- the rasterizer under the graphics services: clipped spans, lines, polygons, ellipses.
#pragma once
#include <cstdint>

namespace raster {

// A page of 8-bit colour indices, row by row.
struct Surface {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Every routine clips to the surface and never touches or walks a pixel outside it.
// Colours are stored as given (callers pass 0..15).
void Span(Surface& s, int x1, int x2, int y, uint8_t colour);  // x1..x2 inclusive, any order
void Pixel(Surface& s, int x, int y, uint8_t colour);
void Line(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour);  // both end points drawn

}  // namespace raster
